// The Tessel registers with their derived page layout and the validity check of a restored
// video block.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "video/video.h"

namespace {

// Each test takes a fresh, heap-held state from here, so writes made by one test never reach
// another.
std::unique_ptr<video_state> reset_state() {
  auto v = std::make_unique<video_state>();
  video_reset(v.get());
  return v;
}

// Returns the dump from "pages:" to its end: sixteen owner/enable pairs, one per page, with -1 as
// the owner of an unowned page.
std::string pages_of(const video_state* v) {
  char text[VIDEO_DUMP_SIZE];
  video_format_dump(v, text, sizeof text);
  const std::string s(text);
  return s.substr(s.find("pages:"));
}

// After reset, page 0 belongs to layer 3 with enable 1, and the other fifteen pages have no owner
// but keep enable 1.
TEST(TesselRegisters, ResetLeavesPageZeroToLayerThreeAndEverythingElseUnowned) {
  auto v = reset_state();
  EXPECT_EQ(v->association, 1u);
  EXPECT_EQ(v->vram_page, 0u);
  EXPECT_EQ(v->tile_rom_bank, 0u);
  EXPECT_EQ(
      pages_of(v.get()),
      "pages: 3/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1\n");
}

// The write to register 9 sets active_layer to 1. The write to register 8 equals the held value
// and leaves active_layer alone. A mask of 0 keeps every bit of register 12.
TEST(TesselRegisters, RewritingALayoutRegisterWithItsValueChangesNothing) {
  auto v = reset_state();
  tessel_write_reg(v.get(), 9, 0x0001, 0xFFFF);  // layer 1 two page rows high
  EXPECT_EQ(v->active_layer, 1u);
  tessel_write_reg(v.get(), 8, 0x0000, 0xFFFF);  // same value as held: not even active_layer
  EXPECT_EQ(v->active_layer, 1u);
  tessel_write_reg(v.get(), 12, 0x001B, 0x0000);  // mask 0
  EXPECT_EQ(v->tessel_regs[12], 0);
  EXPECT_EQ(v->active_layer, 1u);
}

// Register 35 lands on register 3 (35 % 32). The mask 0x00FF takes only the low byte CD over
// 0x1234, which gives 0x12CD. The mask 0xFF00 then takes AB, which gives 0xABCD.
TEST(TesselRegisters, WriteMergesUnderTheMaskAndTakesTheRegisterNumberModulo32) {
  auto v = reset_state();
  tessel_write_reg(v.get(), 32 + 3, 0x1234, 0xFFFF);
  tessel_write_reg(v.get(), 3, 0xABCD, 0x00FF);
  EXPECT_EQ(v->tessel_regs[3], 0x12CD);
  tessel_write_reg(v.get(), 3, 0xABCD, 0xFF00);
  EXPECT_EQ(v->tessel_regs[3], 0xABCD);
}

// Register 13 is layer 1's x register: 0x0009 is x 1 << 3 | (2 - 1), so the layer covers columns 1
// and 2.
TEST(TesselRegisters, LayerEnableHoldsTheBitItselfAndReachesTheLayersPages) {
  auto v = reset_state();
  tessel_write_reg(v.get(), 13, 0x0009, 0xFFFF);  // layer 1: page columns 1-2 of row 0
  EXPECT_EQ(v->page_layer[1], 1);
  EXPECT_EQ(v->page_layer[2], 1);
  // After reset register 4 is 0 while every layer_enable is 1: only a changed bit counts.
  tessel_write_reg(v.get(), 4, 0x000D, 0xFFFF);
  // Bit 1 went from 0 to 0, so layer 1 keeps its reset enable.
  EXPECT_EQ(v->layer_enable[1], 1u);
  tessel_write_reg(v.get(), 4, 0x000F, 0xFFFF);
  tessel_write_reg(v.get(), 4, 0x000D, 0xFFFF);  // clear bit 1
  EXPECT_EQ(v->layer_enable[1], 0u);
  EXPECT_EQ(v->page_enable[1], 0u);
  tessel_write_reg(v.get(), 4, 0x000F, 0xFFFF);
  // Each layer_enable holds its own bit of register 4 (1, 2, 4, 8), and each owned page copies its
  // owner's value: page 0 shows 8, pages 1 and 2 show 2.
  EXPECT_EQ(v->layer_enable[0], 1u);
  EXPECT_EQ(v->layer_enable[1], 2u);
  EXPECT_EQ(v->layer_enable[2], 4u);
  EXPECT_EQ(v->layer_enable[3], 8u);
  EXPECT_EQ(
      pages_of(v.get()),
      "pages: 3/8 1/2 1/2 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1 -1/1\n");
}

// Layer 0 starts at column 1 and spans four columns, so it wraps round to column 0. The wrap does
// not clear association.
TEST(TesselRegisters, ARectangleThatWrapsOverTheGridKeepsAssociation) {
  auto v = reset_state();
  tessel_write_reg(v.get(), 8, 0x0003, 0xFFFF);   // layer 0: y 0, four rows
  tessel_write_reg(v.get(), 12, 0x000B, 0xFFFF);  // x 1, four columns
  EXPECT_EQ(v->association, 1u);
  EXPECT_EQ(v->page_layer[0], 3);  // layers 1-3 still sit on page 0, and later layers win
  for (int p = 1; p < 16; p++) EXPECT_EQ(v->page_layer[p], 0) << p;
}

// With association 0, every page reports the active layer, even though layer 2's own rectangle is
// a single page.
TEST(TesselRegisters, ALayerCoveringTheGridFromItsCornerGivesEveryPageToTheActiveLayer) {
  auto v = reset_state();
  tessel_write_reg(v.get(), 8, 0x0003, 0xFFFF);
  tessel_write_reg(v.get(), 12, 0x0003, 0xFFFF);  // layer 0 covers all from (0, 0)
  EXPECT_EQ(v->association, 0u);
  tessel_write_reg(v.get(), 14, 0x0008, 0xFFFF);  // layer 2 at column 1, one page: active 2
  EXPECT_EQ(v->active_layer, 2u);
  for (int p = 0; p < 16; p++) EXPECT_EQ(v->page_layer[p], 2) << p;
}

TEST(TesselRegisters, LaterLayersWinOverlappingPages) {
  auto v = reset_state();
  tessel_write_reg(v.get(), 12, 0x0001, 0xFFFF);  // layer 0: columns 0-1, row 0
  tessel_write_reg(v.get(), 13, 0x0008, 0xFFFF);  // layer 1: column 1, row 0
  // Layers 2 and 3 still sit at page 0 with one page each, so page 0 is layer 3's.
  EXPECT_EQ(v->page_layer[0], 3);
  EXPECT_EQ(v->page_layer[1], 1);
  // Page 2 lies outside both rectangles.
  EXPECT_EQ(v->page_layer[2], -1);
}

// Clearing bit 0 of register 4 sets page 1's enable to 0. When the page later loses its owner,
// that enable stays as it was.
TEST(TesselRegisters, AnUnownedPageKeepsItsLastEnable) {
  auto v = reset_state();
  tessel_write_reg(v.get(), 12, 0x0001, 0xFFFF);  // layer 0 owns page 1
  tessel_write_reg(v.get(), 4, 0x000F, 0xFFFF);
  tessel_write_reg(v.get(), 4, 0x000E, 0xFFFF);  // layer 0 off: page 1 enable 0
  EXPECT_EQ(v->page_enable[1], 0u);
  tessel_write_reg(v.get(), 12, 0x0000, 0xFFFF);  // page 1 loses its owner
  EXPECT_EQ(v->page_layer[1], -1);
  EXPECT_EQ(v->page_enable[1], 0u);
}

// Each case starts from reset, so only register 25 differs between cases.
TEST(TesselRegisters, VramPageRule) {
  struct Case {
    uint16_t r25;
    uint32_t page;
  };
  for (const Case c :
       {Case{0x0D, 5}, Case{0x1B, 15}, Case{0x04, 0}, Case{0x03, 3}, Case{0x18, 12}}) {
    auto v = reset_state();
    tessel_write_reg(v.get(), 25, c.r25, 0xFFFF);
    EXPECT_EQ(v->vram_page, c.page) << std::hex << c.r25;
  }
  auto v = reset_state();
  tessel_write_reg(v.get(), 25, 0x0D, 0xFFFF);
  tessel_write_reg(v.get(), 0, 0x0002, 0xFFFF);
  // Register 0 bit 1 forces page 16 whatever register 25 holds. Once the bit clears, the page
  // follows register 25's latest value.
  EXPECT_EQ(v->vram_page, 16u);
  tessel_write_reg(v.get(), 25, 0x1B, 0xFFFF);  // register 0 bit 1 still wins
  EXPECT_EQ(v->vram_page, 16u);
  tessel_write_reg(v.get(), 0, 0x0000, 0xFFFF);
  EXPECT_EQ(v->vram_page, 15u);
}

TEST(TesselRegisters, TileRomBankRule) {
  auto v = reset_state();
  tessel_write_reg(v.get(), 26, 0x0300, 0xFFFF);
  EXPECT_EQ(v->tile_rom_bank, 0u);
  tessel_write_reg(v.get(), 26, 0x0000, 0xFFFF);
  tessel_write_reg(v.get(), 27, 0x0001, 0xFFFF);
  EXPECT_EQ(v->tile_rom_bank, 256u);
  tessel_write_reg(v.get(), 27, 0xFFFF, 0xFFFF);
  tessel_write_reg(v.get(), 26, 0xFFFF, 0xFFFF);
  // The bank is kept below 768, the bound that video_check_state enforces.
  EXPECT_EQ(v->tile_rom_bank, 0xFFFFFFFFu % 768);
}

// The 16-bit register values come back sign-extended: 0xFFFF reads -1 and 0x8000 reads -32768.
TEST(TesselRegisters, ScrollRegistersAreSignExtended) {
  auto v = reset_state();
  tessel_write_reg(v.get(), 16, 0xFFFF, 0xFFFF);
  tessel_write_reg(v.get(), 23, 0x8000, 0xFFFF);
  tessel_write_reg(v.get(), 21, 0x7FFF, 0xFFFF);
  EXPECT_EQ(v->scroll_y[0], -1);
  EXPECT_EQ(v->scroll_x[3], -32768);
  EXPECT_EQ(v->scroll_x[1], 32767);
}

// The written registers push derived fields to the top of their ranges (VRAM page 16 and the
// largest rectangles), and the check still passes with no message.
TEST(VideoCheck, ResetAndWrittenStatesPass) {
  auto v = reset_state();
  char msg[128] = "";
  EXPECT_EQ(video_check_state(v.get(), msg, sizeof msg), 1);
  tessel_write_reg(v.get(), 0, 2, 0xFFFF);
  tessel_write_reg(v.get(), 11, 0x1B, 0xFFFF);
  tessel_write_reg(v.get(), 15, 0x1B, 0xFFFF);
  tessel_write_reg(v.get(), 27, 0xFFFF, 0xFFFF);
  EXPECT_EQ(video_check_state(v.get(), msg, sizeof msg), 1);
  EXPECT_STREQ(msg, "");
}

// Each case moves one derived field just past the range the check allows. The message must name
// that field's group.
TEST(VideoCheck, OutOfRangeDerivedFieldsAreRejected) {
  struct Case {
    const char* what;
    void (*spoil)(video_state*);
  };
  const Case cases[] = {
      {"VRAM page", [](video_state* v) { v->vram_page = 17; }},
      {"layer geometry", [](video_state* v) { v->layer_x[2] = 4; }},
      {"layer geometry", [](video_state* v) { v->layer_y[0] = -1; }},
      {"layer geometry", [](video_state* v) { v->layer_w[3] = 4; }},
      {"layer geometry", [](video_state* v) { v->layer_h[1] = 0x40000000; }},
      {"active layer", [](video_state* v) { v->active_layer = 4; }},
      {"page association", [](video_state* v) { v->association = 2; }},
      {"page owner", [](video_state* v) { v->page_layer[15] = 4; }},
      {"page owner", [](video_state* v) { v->page_layer[3] = -2; }},
      {"tile ROM bank", [](video_state* v) { v->tile_rom_bank = 768; }},
  };
  // A fresh state for each case keeps exactly one field out of range.
  for (const Case& c : cases) {
    auto v = reset_state();
    c.spoil(v.get());
    char msg[128] = "";
    EXPECT_EQ(video_check_state(v.get(), msg, sizeof msg), 0) << c.what;
    EXPECT_NE(std::string(msg).find(c.what), std::string::npos) << msg;
  }
}

}  // namespace
