// The translator's plan of one Z80 instruction: which member shape performs it, with which
// constants, and where control can go next.
#pragma once

#include <cstddef>
#include <cstdint>

// Every member shape: each is one operation of sound/z80_ops.h (z80_i_ and the shape's name),
// named by the decoder and dispatched by the runner.
// clang-format off
#define XLAT_Z80_SHAPES(X)                                                                         \
  X(nop) X(ld_r_r) X(ld_r_n) X(ld_r_hl) X(ld_hl_r) X(ld_hl_n) X(ld_a_rr) X(ld_rr_a) X(ld_a_mem)    \
  X(ld_mem_a) X(ld_rr_nn) X(ld_rr_mem) X(ld_mem_rr) X(ld_sp_hl) X(push) X(pop) X(ex_af) X(exx)     \
  X(ex_de_hl) X(ex_sp_hl) X(alu_r) X(alu_n) X(alu_hl) X(inc_r) X(dec_r) X(inc_hl) X(dec_hl)        \
  X(neg) X(daa) X(cpl) X(scf) X(ccf) X(rot_a) X(inc_rr) X(dec_rr) X(add_hl_rr) X(adc_hl_rr)        \
  X(sbc_hl_rr) X(rot_r) X(bit_r) X(bit_hl) X(set_r) X(res_r) X(set_hl) X(res_hl) X(ld_ix_nn)       \
  X(push_ix) X(pop_ix) X(add_ix_rr) X(ld_r_ixd) X(ld_ixd_r) X(ld_ixd_n) X(alu_ixd) X(inc_ixd)      \
  X(dec_ixd) X(bit_ixd) X(set_ixd) X(res_ixd) X(jp) X(jp_cc) X(jp_hl) X(jr) X(jr_cc) X(djnz)       \
  X(call) X(call_cc) X(rst) X(ret) X(ret_cc) X(retn) X(di) X(ei) X(im1) X(halt) X(out_n_a)         \
  X(ldir)
// clang-format on

enum class xlat_z80_shape : std::uint8_t {
#define Z80_SHAPE_ENUM(name) name,
  XLAT_Z80_SHAPES(Z80_SHAPE_ENUM)
#undef Z80_SHAPE_ENUM
};

const char* xlat_z80_shape_name(xlat_z80_shape shape);

// How control leaves the instruction, for the flow analysis.
enum class xlat_z80_flow : std::uint8_t {
  next,         // straight on
  jump,         // to target only (JP, JR)
  branch,       // to target or straight on (JP cc, JR cc, DJNZ)
  call,         // to target, and back to straight on (CALL, CALL cc, RST)
  ret,          // nowhere known (RET, RETN, RETI)
  ret_or_next,  // RET cc
  computed,     // JP (HL)
};

struct xlat_z80_plan {
  std::uint16_t address = 0;
  std::uint8_t length = 0;
  std::uint8_t bytes[4] = {};
  xlat_z80_shape shape = xlat_z80_shape::nop;
  int x = 0, y = 0, n = 0;  // the member's constants, as z80_ops.h documents per shape
  xlat_z80_flow flow = xlat_z80_flow::next;
  std::uint16_t target = 0;  // for jump, branch and call
  std::uint32_t next() const { return (address + length) & 0xFFFFu; }
  // Whether control may go on at next() (after a call, once it returns), and whether it may go
  // to target.
  bool goes_on() const {
    return flow == xlat_z80_flow::next || flow == xlat_z80_flow::ret_or_next ||
           flow == xlat_z80_flow::branch || flow == xlat_z80_flow::call;
  }
  bool has_target() const {
    return flow == xlat_z80_flow::jump || flow == xlat_z80_flow::branch ||
           flow == xlat_z80_flow::call;
  }
};

// Decodes the instruction at `address` from `bytes` (at least 4 readable). Returns 1 with the
// plan, or 0 with the reason in `why` when the instruction is one the sound program never uses.
int xlat_z80_decode(const std::uint8_t* bytes, std::uint16_t address, xlat_z80_plan* plan,
                    char* why, std::size_t why_size);

// The instruction in assembler notation, for the comments of the emitted program.
void xlat_z80_disassemble(const xlat_z80_plan& plan, char* text, std::size_t text_size);
