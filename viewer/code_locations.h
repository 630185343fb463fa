// The location of each step of the viewer, as an error report names it. The values are fixed so
// that a report points at the same step in every build: segment 1000h holds the main flow,
// 1100h the block loader and 1200h the renderer; the offset counts the steps.
#pragma once

#include "services/services.h"

namespace kelto::location {

// clang-format off
// Main flow.
inline constexpr CodeLocation kStartBlockNumber   {0x1000, 0x0010};  // the block number set to 0
inline constexpr CodeLocation kStartScreen        {0x1000, 0x0020};  // the start screen
inline constexpr CodeLocation kInputFileName      {0x1000, 0x0030};  // the file-name prompt
inline constexpr CodeLocation kOpenCompanion      {0x1000, 0x0040};  // standard.nam opened
inline constexpr CodeLocation kArmTrap            {0x1000, 0x0050};  // the error trap armed
inline constexpr CodeLocation kNextBlock          {0x1000, 0x0060};  // the block number counted up
inline constexpr CodeLocation kLoadBlock          {0x1000, 0x0070};  // the block loaded
inline constexpr CodeLocation kRenderBlock        {0x1000, 0x0080};  // the block drawn
inline constexpr CodeLocation kPagePrompt         {0x1000, 0x0090};  // the page prompt
inline constexpr CodeLocation kPageKey            {0x1000, 0x00A0};  // the key read
inline constexpr CodeLocation kNextPage           {0x1000, 0x00B0};  // back to the next page
inline constexpr CodeLocation kHandlerClear       {0x1000, 0x00C0};  // the handler's clear
inline constexpr CodeLocation kHandlerMessage     {0x1000, 0x00D0};  // "End of File!!"
inline constexpr CodeLocation kHandlerEnd         {0x1000, 0x00E0};  // the end of the program

// Block loader.
inline constexpr CodeLocation kLoaderOpen         {0x1100, 0x0010};  // the viewed file opened
inline constexpr CodeLocation kLoaderFillBlanks   {0x1100, 0x0020};  // the buffer of blanks
inline constexpr CodeLocation kLoaderRead         {0x1100, 0x0030};  // the block read
inline constexpr CodeLocation kLoaderClose        {0x1100, 0x0040};  // every file closed
inline constexpr CodeLocation kLoaderFillLoop     {0x1100, 0x0050};  // the cell values filled
inline constexpr CodeLocation kLoaderFillPass     {0x1100, 0x0058};  // each pass of that loop

// Block renderer.
inline constexpr CodeLocation kRendererMode       {0x1200, 0x0010};  // the graphics screen
inline constexpr CodeLocation kRendererPen        {0x1200, 0x0020};  // the pen at the top left
inline constexpr CodeLocation kRendererByteLoop   {0x1200, 0x0030};  // the loop over the bytes
inline constexpr CodeLocation kRendererBitLoop    {0x1200, 0x0040};  // the loop over a byte's bits
inline constexpr CodeLocation kRendererBitValue   {0x1200, 0x0050};  // the bit taken from the byte
inline constexpr CodeLocation kRendererColour     {0x1200, 0x0060};  // the colour of the bit
inline constexpr CodeLocation kRendererHalve      {0x1200, 0x0080};  // the byte halved
inline constexpr CodeLocation kRendererAdvance    {0x1200, 0x0090};  // the pen moved on a byte
inline constexpr CodeLocation kRendererWrap       {0x1200, 0x00A0};  // the pen to the next line
// clang-format on

// The twelve pixel writes of a bit's cell, between its colour and the halving, each a step of
// its own (0070h..007Bh).
constexpr CodeLocation RendererPixel(int write) {
  return {0x1200, static_cast<uint16_t>(0x0070 + write)};
}

}  // namespace kelto::location
