// The location of each step of the viewer, as an error report names it. The values are fixed so
// that a report points at the same step in every build: segment 1000h holds the main flow,
// 1100h the block loader and 1200h the renderer; the offset counts the steps.
#pragma once

#include "services/services.h"

namespace kelto::location {

// clang-format off
// Main flow.
inline constexpr CodeLocation kStartBlockNumber   {0x1000, 0x0010};  // step 1
inline constexpr CodeLocation kStartScreen        {0x1000, 0x0020};  // step 2
inline constexpr CodeLocation kInputFileName      {0x1000, 0x0030};  // step 3
inline constexpr CodeLocation kOpenCompanion      {0x1000, 0x0040};  // step 4
inline constexpr CodeLocation kArmTrap            {0x1000, 0x0050};  // step 5
inline constexpr CodeLocation kNextBlock          {0x1000, 0x0060};  // step 6
inline constexpr CodeLocation kLoadBlock          {0x1000, 0x0070};  // step 7
inline constexpr CodeLocation kRenderBlock        {0x1000, 0x0080};  // step 8
inline constexpr CodeLocation kPagePrompt         {0x1000, 0x0090};  // step 9
inline constexpr CodeLocation kPageKey            {0x1000, 0x00A0};  // step 10
inline constexpr CodeLocation kNextPage           {0x1000, 0x00B0};  // step 11
inline constexpr CodeLocation kHandlerClear       {0x1000, 0x00C0};  // step 12
inline constexpr CodeLocation kHandlerMessage     {0x1000, 0x00D0};  // step 13
inline constexpr CodeLocation kHandlerEnd         {0x1000, 0x00E0};  // step 14

// Block loader.
inline constexpr CodeLocation kLoaderOpen         {0x1100, 0x0010};  // step 1
inline constexpr CodeLocation kLoaderFillBlanks   {0x1100, 0x0020};  // step 2
inline constexpr CodeLocation kLoaderRead         {0x1100, 0x0030};  // step 3
inline constexpr CodeLocation kLoaderClose        {0x1100, 0x0040};  // step 4
inline constexpr CodeLocation kLoaderFillLoop     {0x1100, 0x0050};  // step 5
inline constexpr CodeLocation kLoaderFillPass     {0x1100, 0x0058};  // each pass of step 5

// Block renderer.
inline constexpr CodeLocation kRendererMode       {0x1200, 0x0010};  // step 1
inline constexpr CodeLocation kRendererPen        {0x1200, 0x0020};  // step 2
inline constexpr CodeLocation kRendererByteLoop   {0x1200, 0x0030};  // step 3
inline constexpr CodeLocation kRendererBitLoop    {0x1200, 0x0040};  // step 3.1
inline constexpr CodeLocation kRendererBitValue   {0x1200, 0x0050};  // step 3.1.1
inline constexpr CodeLocation kRendererColour     {0x1200, 0x0060};  // step 3.1.2
inline constexpr CodeLocation kRendererHalve      {0x1200, 0x0080};  // step 3.1.4
inline constexpr CodeLocation kRendererAdvance    {0x1200, 0x0090};  // step 3.2
inline constexpr CodeLocation kRendererWrap       {0x1200, 0x00A0};  // step 3.3
// clang-format on

// Step 3.1.3: the twelve pixel writes of a cell, each a step of its own (0070h..007Bh).
constexpr CodeLocation RendererPixel(int write) {
  return {0x1200, static_cast<uint16_t>(0x0070 + write)};
}

}  // namespace kelto::location
