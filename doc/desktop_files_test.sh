#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo as the desktop's own tools read them: both
# validate without a word, the entry starts kelto with the file it is opened with, and the
# metainfo launches that entry.
# Usage: desktop_files_test.sh DESKTOP-FILE-VALIDATE APPSTREAMCLI ENTRY METAINFO
set -euo pipefail
validate=$1 appstreamcli=$2 entry=$3 metainfo=$4

status=0
said=$("$validate" "$entry" 2>&1) || status=1
if [[ -n $said || $status != 0 ]]; then
  echo "desktop-file-validate on $entry:"
  echo "$said"
  status=1
fi
# No network here: the screenshot's address is checked for its form, not fetched.
if ! said=$("$appstreamcli" validate --no-net --pedantic "$metainfo" 2>&1); then
  echo "appstreamcli validate on $metainfo:"
  echo "$said"
  status=1
fi
echo "$said"
if ! grep -qx 'Exec=kelto %f' "$entry"; then
  echo "$entry does not start kelto with the file it is opened with"
  status=1
fi
if ! grep -qx 'StartupWMClass=kelto' "$entry"; then
  echo "$entry does not name the window's class"
  status=1
fi
if ! grep -q "<launchable type=\"desktop-id\">$(basename "$entry")</launchable>" "$metainfo"; then
  echo "$metainfo does not launch $(basename "$entry")"
  status=1
fi
exit $status
