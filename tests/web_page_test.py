"""The web page end to end, as its user meets it: Debian's Chromium, headless, driven through the
DevTools protocol, against the page served by scripts/serve-web.sh. Files are given to the page's
file input, keys are struck as a keyboard strikes them, and the pages are read off screenshots of
the browser and held against the native program's --screenshots of the same files.

Usage: web_page_test.py KELTO SERVE-WEB WORK-FOLDER
  KELTO      the native program, whose screenshots are the reference
  SERVE-WEB  scripts/serve-web.sh (it is given port 0 and says the page's address)
Runs with Debian's own Python (/usr/bin/python3), which has python3-websockets.
"""
import asyncio
import base64
import ctypes
import faulthandler
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import time
import unittest
import urllib.request

import websockets

KELTO, SERVE_WEB, WORK = sys.argv[1:4]
del sys.argv[1:4]

# The PC's sixteen colours, which every pixel of a page is one of.
PALETTE = [(0, 0, 0), (0, 0, 170), (0, 170, 0), (0, 170, 170), (170, 0, 0), (170, 0, 170),
           (170, 85, 0), (170, 170, 170), (85, 85, 85), (85, 85, 255), (85, 255, 85),
           (85, 255, 255), (255, 85, 85), (255, 85, 255), (255, 255, 85), (255, 255, 255)]
PAGES_IN_A_VIEWING = 58


def own_group_ending_with_the_test():
    """For a server or browser the test starts: a process group of its own, which the test ends
    whole, and an end of its own when the test itself is ended or gives up (PR_SET_PDEATHSIG)."""
    os.setsid()
    ctypes.CDLL(None, use_errno=True).prctl(1, signal.SIGTERM)


def read_picture(png_bytes):
    """A PNG as (width, height, rgb bytes), through ImageMagick."""
    ppm = subprocess.run(["convert", "png:-", "-depth", "8", "ppm:-"], input=png_bytes,
                         capture_output=True, check=True).stdout
    fields = ppm.split(maxsplit=4)
    width, height = int(fields[1]), int(fields[2])
    return width, height, fields[4][-width * height * 3:]


def colour_number(rgb):
    return min(range(16), key=lambda n: sum((a - b) ** 2 for a, b in zip(PALETTE[n], rgb)))


def bit_cells(sample):
    """The colour of each of a page's 4,488 visible bit cells, at the cell's centre, given
    `sample(x, y)` of the 640 x 350 screen."""
    cells = []
    for line in range(51):
        for byte in range(11):
            for bit in range(8):
                cells.append(sample(13 + 24 * byte + 3 * bit + 1, 1 + 4 * line + 2))
    return cells


def native_pages(file_name, data):
    """The native program's screenshots of a whole viewing of `data`, as bit cells by page."""
    folder = os.path.join(WORK, "native-" + file_name.replace(" ", "_"))
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(os.path.join(folder, "shots"))
    open(os.path.join(folder, "standard.nam"), "wb").close()
    with open(os.path.join(folder, file_name), "wb") as out:
        out.write(data)
    subprocess.run([KELTO, "--display=none", "--screenshots=shots", file_name],
                   input=b" " * PAGES_IN_A_VIEWING, cwd=folder, capture_output=True, check=True)
    pages = {}
    for page in (1, 2):
        with open(os.path.join(folder, "shots", "page-%02d.png" % page), "rb") as png:
            width, height, rgb = read_picture(png.read())
        assert (width, height) == (640, 350)
        pages[page] = bit_cells(
            lambda x, y: colour_number(rgb[3 * (y * width + x):3 * (y * width + x) + 3]))
    return pages


class Browser:
    """Chromium headless with its DevTools protocol on one page."""

    def __init__(self):
        self.profile = os.path.join(WORK, "chromium-profile")
        shutil.rmtree(self.profile, ignore_errors=True)
        flags = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update",
                 "--disable-sync", "--remote-debugging-port=0", "--window-size=1300,1100",
                 "--user-data-dir=" + self.profile]
        # Chromium's sandbox refuses root; anyone else keeps it.
        if os.geteuid() == 0:
            flags.append("--no-sandbox")
        self.process = subprocess.Popen(["chromium", *flags, "about:blank"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        preexec_fn=own_group_ending_with_the_test)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.monotonic() + 60
        port = None
        while not port:
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError("chromium did not start its DevTools protocol")
            time.sleep(0.1)
            if os.path.exists(port_file):
                with open(port_file) as lines:
                    port = lines.readline().strip()
        with urllib.request.urlopen("http://127.0.0.1:%s/json/list" % port) as answer:
            targets = json.load(answer)
        self.target = next(t["webSocketDebuggerUrl"] for t in targets if t["type"] == "page")
        self.socket = None
        self.next_id = 0
        self.replies = {}
        self.events = []

    async def connect(self):
        self.socket = await websockets.connect(self.target, max_size=64 * 1024 * 1024)
        self.reader = asyncio.ensure_future(self.read())
        for domain in ("Page", "Runtime", "Log", "Network", "DOM"):
            await self.call(domain + ".enable")

    async def read(self):
        async for text in self.socket:
            message = json.loads(text)
            if "id" in message:
                # A reply that came after its call gave up is dropped.
                reply = self.replies.pop(message["id"])
                if not reply.done():
                    reply.set_result(message)
            else:
                self.events.append(message)

    async def call(self, method, **params):
        self.next_id += 1
        reply = asyncio.get_running_loop().create_future()
        self.replies[self.next_id] = reply
        await self.socket.send(json.dumps({"id": self.next_id, "method": method,
                                           "params": params}))
        message = await asyncio.wait_for(reply, 60)
        if "error" in message:
            raise RuntimeError("%s: %s" % (method, message["error"]))
        return message["result"]

    async def evaluate(self, expression):
        result = await self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                                 awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    async def wait_for(self, expression, seconds=60):
        deadline = time.monotonic() + seconds
        while True:
            value = await self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise AssertionError("the page never came to: " + expression)
            await asyncio.sleep(0.02)

    async def key(self, code, key, key_code, text=None, modifiers=0):
        down = {"type": "keyDown" if text else "rawKeyDown", "code": code, "key": key,
                "windowsVirtualKeyCode": key_code, "modifiers": modifiers}
        if text:
            down["text"] = text
        await self.call("Input.dispatchKeyEvent", **down)
        await self.call("Input.dispatchKeyEvent", type="keyUp", code=code, key=key,
                        windowsVirtualKeyCode=key_code, modifiers=modifiers)

    async def type_text(self, text):
        for character in text:
            if character.isalpha():
                code, key_code = "Key" + character.upper(), ord(character.upper())
            elif character.isdigit():
                code, key_code = "Digit" + character, ord(character)
            elif character == ".":
                code, key_code = "Period", 190
            else:
                raise ValueError(character)
            await self.key(code, character, key_code, text=character)

    async def close(self):
        if self.socket:
            await self.socket.close()
        os.killpg(self.process.pid, signal.SIGTERM)
        self.process.wait(30)


class WebPageTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # Whatever may hang (a browser that stops answering), the test command goes on: the
        # whole test ends within five minutes, as a failure that says where it stood.
        faulthandler.dump_traceback_later(300, exit=True)
        os.makedirs(WORK, exist_ok=True)
        cls.server = subprocess.Popen([SERVE_WEB, "0"], stdout=subprocess.PIPE,
                                      stderr=subprocess.DEVNULL, text=True,
                                      preexec_fn=own_group_ending_with_the_test)
        cls.address = cls.server.stdout.readline().strip()
        cls.server.stdout.close()
        assert cls.address.startswith("http://127.0.0.1:"), cls.address
        generator = random.Random(31)
        cls.files = {
            "viewed.bin": bytes(generator.randrange(256) for _ in range(3000)),
            "other name.dat": bytes(generator.randrange(256) for _ in range(1500)),
        }
        cls.native = {name: native_pages(name, data) for name, data in cls.files.items()}
        cls.loop = asyncio.new_event_loop()
        cls.figures = {}

    @classmethod
    def tearDownClass(cls):
        cls.loop.close()
        os.killpg(cls.server.pid, signal.SIGTERM)
        cls.server.wait(30)
        for name, value in cls.figures.items():
            print("web_page_test: %s: %s" % (name, value))

    def run_in_browser(self, scenario):
        async def run():
            browser = Browser()
            try:
                await browser.connect()
                await scenario(browser)
            except BaseException:
                # What the page said, and what it shows, may tell why.
                try:
                    print(await browser.evaluate(
                        "JSON.stringify({...kelto, text: kelto.screenText(),"
                        " status: document.getElementById('status').textContent})"),
                        file=sys.stderr)
                except Exception as error:  # the page itself may be what failed
                    print(error, file=sys.stderr)
                for event in browser.events:
                    if event["method"] in ("Runtime.exceptionThrown", "Log.entryAdded",
                                           "Runtime.consoleAPICalled"):
                        print(json.dumps(event["params"])[:2000], file=sys.stderr)
                raise
            finally:
                await browser.close()
        self.loop.run_until_complete(run())

    async def open_page(self, browser):
        await browser.call("Page.navigate", url=self.address)
        await browser.wait_for("window.kelto && window.kelto.ready")
        await browser.wait_for("kelto.screenText().includes('Enter File Name:')")

    async def pick(self, browser, name):
        path = os.path.join(WORK, name)
        with open(path, "wb") as out:
            out.write(self.files[name])
        document = await browser.call("DOM.getDocument")
        node = await browser.call("DOM.querySelector", nodeId=document["root"]["nodeId"],
                                  selector="#file")
        await browser.call("DOM.setFileInputFiles", files=[path], nodeId=node["nodeId"])

    async def page_on_screen(self, browser, page):
        """The bit cells of the screen as a screenshot of the browser shows them, once page
        `page` is drawn whole."""
        await browser.wait_for("kelto.pageDrawn === %d" % page)
        place = await browser.evaluate(
            "(() => { const box = document.getElementById('screen').getBoundingClientRect();"
            " return [box.x, box.y, devicePixelRatio, ...kelto.area()]; })()")
        left, top, ratio, x, y, width, height = place
        shot = await browser.call("Page.captureScreenshot", format="png")
        shot_width, _, rgb = read_picture(base64.b64decode(shot["data"]))
        origin_x, origin_y = round(left * ratio) + x, round(top * ratio) + y

        def sample(screen_x, screen_y):
            px = origin_x + (2 * screen_x + 1) * width // (2 * 640)
            py = origin_y + (2 * screen_y + 1) * height // (2 * 350)
            at = 3 * (py * shot_width + px)
            return colour_number(rgb[at:at + 3])
        return bit_cells(sample)

    def assert_same_cells(self, shown, expected):
        """Every bit cell in the colour of the native screenshot's; where not, how many differ and
        the first of them (a list's own diff of 4,488 cells would take minutes)."""
        self.assertEqual(len(shown), len(expected))
        differing = [(n // 88, n % 88, a, b)
                     for n, (a, b) in enumerate(zip(shown, expected)) if a != b]
        if differing:
            self.fail("%d of %d cells differ; (line, bit, shown, expected): %s"
                      % (len(differing), len(expected), differing[:8]))

    async def assert_page_shown(self, browser, page, expected):
        """Page `page` on the browser's screenshot equals `expected`. The compositor may still
        show the frame before the one that drew it: a screenshot a little later must."""
        for attempt in range(20):
            shown = await self.page_on_screen(browser, page)
            if shown == expected:
                if attempt > 0:
                    self.figures["screenshots taken again, page %d" % page] = attempt
                return
            await asyncio.sleep(0.05)
        self.assert_same_cells(shown, expected)

    async def status(self, browser):
        """The line under the buttons that says which file and which bytes the screen shows."""
        return await browser.evaluate("document.getElementById('status').textContent")

    async def end_with_key(self, browser, code, key, key_code, last_words):
        """Strikes the key that ends the run; the page then offers to start again, with what the
        screen said last readable under it."""
        ended = await browser.evaluate("kelto.runsEnded")
        await browser.key(code, key, key_code, text=key)
        await browser.wait_for("kelto.runsEnded === %d" % (ended + 1))
        await browser.wait_for("!document.getElementById('again').hidden")
        self.assertIn(last_words, await browser.evaluate(
            "document.getElementById('left').textContent"))

    def assert_no_page_errors(self, browser):
        errors = [event for event in browser.events
                  if event["method"] == "Runtime.exceptionThrown"
                  or (event["method"] == "Log.entryAdded"
                      and event["params"]["entry"]["level"] == "error")
                  or (event["method"] == "Runtime.consoleAPICalled"
                      and event["params"]["type"] == "error")]
        self.assertEqual(errors, [])
        requests = [event["params"]["request"]["url"] for event in browser.events
                    if event["method"] == "Network.requestWillBeSent"]
        self.assertTrue(requests)
        for url in requests:
            self.assertTrue(url.startswith(self.address) or url.startswith(("blob:", "data:")),
                            url)

    def test_viewing_turning_breaking_ending_and_typing_a_name(self):
        async def scenario(browser):
            await self.open_page(browser)
            self.assertTrue(await browser.evaluate("crossOriginIsolated"))

            # A file picked: its name is typed for the user, and page 1 is the native page 1.
            await self.pick(browser, "viewed.bin")
            await browser.wait_for("kelto.pageDrawn === 1")
            self.figures["file picked to page 1 shown (ms)"] = round(await browser.evaluate(
                "kelto.pageDrawnAt - kelto.fileOpenedAt"), 1)
            await self.assert_page_shown(browser, 1, self.native["viewed.bin"][1])
            self.assertEqual("VIEWED.BIN: page 1 shows bytes 0 to 571 of 3,000",
                             await self.status(browser))

            # One key turns one page.
            await browser.key("Space", " ", 32, text=" ")
            await self.assert_page_shown(browser, 2, self.native["viewed.bin"][2])
            self.figures["key to next page shown (ms)"] = round(await browser.evaluate(
                "kelto.pageDrawnAt - kelto.keyAt"), 1)
            await asyncio.sleep(0.3)
            self.assertEqual(await browser.evaluate("kelto.pagesShown"), 2)

            # Ctrl+Break as the next page is drawn: it ends the program at the next step; where it
            # came when the page already waited for its key, after the next key.
            await browser.key("Space", " ", 32, text=" ")
            await browser.call("Input.dispatchKeyEvent", type="rawKeyDown", code="ControlLeft",
                               key="Control", windowsVirtualKeyCode=17, modifiers=2)
            await browser.key("Pause", "Pause", 19, modifiers=2)
            await browser.call("Input.dispatchKeyEvent", type="keyUp", code="ControlLeft",
                               key="Control", windowsVirtualKeyCode=17)
            # The closing prompt takes its key once it waits for it: keys struck before are let
            # go with the type-ahead.
            closing = ("kelto.screenText().includes('Hit any key to return to system')"
                       " && kelto.waits()")
            try:
                await browser.wait_for(closing, seconds=1)
            except AssertionError:
                self.assertEqual(await browser.evaluate("kelto.pagesShown"), 3)
                await browser.key("Space", " ", 32, text=" ")
                await browser.wait_for(closing)
            self.assertIn("*Break*", await browser.evaluate("kelto.screenText()"))
            await self.end_with_key(browser, "KeyQ", "q", 81, "*Break*")

            # A second file: a whole viewing ends with "End of File!!".
            await self.pick(browser, "other name.dat")
            await browser.wait_for("kelto.pageDrawn === 1")
            self.assertTrue((await self.status(browser)).startswith(
                "OTHERN~1.DAT (other name.dat): page 1"))
            await self.assert_page_shown(browser, 1, self.native["other name.dat"][1])
            shown = []
            for page in range(2, PAGES_IN_A_VIEWING + 1):
                await browser.key("Space", " ", 32, text=" ")
                await browser.wait_for("kelto.pageDrawn === %d" % page)
                shown.append(await browser.evaluate("kelto.pageDrawnAt - kelto.keyAt"))
            self.figures["a key to its page shown, median of 57 (ms)"] = round(
                sorted(shown)[len(shown) // 2], 1)
            await self.end_with_key(browser, "Space", " ", 32, "End of File!!")

            # Start again: the first file is still on the drive, and its name typed with a slip
            # and a Backspace opens it.
            await browser.evaluate("document.getElementById('again').click()")
            await browser.wait_for("kelto.screenText().includes('Enter File Name:')")
            await browser.type_text("viewed.bix")
            await browser.key("Backspace", "Backspace", 8)
            await browser.type_text("n")
            await browser.key("Enter", "Enter", 13, text="\r")
            await self.assert_page_shown(browser, 1, self.native["viewed.bin"][1])
            self.assertTrue((await self.status(browser)).startswith("viewed.bin: page 1"))

            # The screen saved as the screenshots write it.
            png = await browser.evaluate("kelto.screenPng()")
            width, height, rgb = read_picture(base64.b64decode(png.split(",", 1)[1]))
            self.assertEqual((width, height), (640, 350))
            self.assert_same_cells(bit_cells(lambda x, y: colour_number(
                rgb[3 * (y * 640 + x):3 * (y * 640 + x) + 3])), self.native["viewed.bin"][1])
            self.assert_no_page_errors(browser)

            # A figure, not a test: one page's drawing on the program thread, as the native
            # bench/page_bench draws it.
            await browser.evaluate("kelto.measurePages(200)")
            self.figures["a page drawn, mean of 200, as bench/page_bench draws it (us)"] = round(
                await browser.wait_for("kelto.pageTimeNs()") / 1000, 1)
        self.run_in_browser(scenario)

    def test_a_layouts_characters_are_typed_as_the_pc_types_them(self):
        async def scenario(browser):
            await self.open_page(browser)
            # A German layout: the key of the US Z gives y, Shift+7 gives /, and the key of the
            # US semicolon gives ö, which the PC types as Alt with its code on the keypad.
            await browser.key("KeyZ", "y", 89, text="y")
            await browser.call("Input.dispatchKeyEvent", type="rawKeyDown", code="ShiftLeft",
                               key="Shift", windowsVirtualKeyCode=16, modifiers=8)
            await browser.key("Digit7", "/", 55, text="/", modifiers=8)
            await browser.call("Input.dispatchKeyEvent", type="keyUp", code="ShiftLeft",
                               key="Shift", windowsVirtualKeyCode=16)
            await browser.key("Semicolon", "\u00f6", 192, text="\u00f6")
            # The physical key where the layouts agree.
            await browser.key("KeyA", "a", 65, text="a")
            await browser.wait_for("kelto.screenText().includes('Enter File Name: y/\u00f6a')",
                                   seconds=10)
            self.assert_no_page_errors(browser)
        self.run_in_browser(scenario)

    def test_a_page_not_cross_origin_isolated_says_why(self):
        plain = subprocess.Popen([sys.executable, "-u", "-m", "http.server", "--bind", "127.0.0.1",
                                  "0"], cwd=os.environ["KELTO_WEB_SITE"], stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, text=True,
                                 preexec_fn=own_group_ending_with_the_test)
        try:
            port = plain.stdout.readline().split(" port ")[1].split()[0]

            async def scenario(browser):
                await browser.call("Page.navigate", url="http://127.0.0.1:%s/" % port)
                await browser.wait_for("document.readyState === 'complete'")
                self.assertFalse(await browser.evaluate("crossOriginIsolated"))
                notice = await browser.wait_for(
                    "!document.getElementById('notice').hidden &&"
                    " document.getElementById('notice').textContent")
                self.assertIn("Cross-Origin-Opener-Policy: same-origin", notice)
                self.assertIn("Cross-Origin-Embedder-Policy: require-corp", notice)
            self.run_in_browser(scenario)
        finally:
            os.killpg(plain.pid, signal.SIGTERM)
            plain.wait(30)


if __name__ == "__main__":
    unittest.main(verbosity=2)
