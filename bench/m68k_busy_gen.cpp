// Writes a 68000 program image of busy code for the translator: a loop over a body that uses
// every operation form the translator accepts (every addressing mode as source and destination,
// every size), calls, returns, conditional branches and a counted inner loop, and no wait loop.
//
//   m68k_busy_gen OUT.bin [MEMBERS]
//
// Without MEMBERS the body is repeated a few times with rotated registers (a working set of a few
// thousand members). With MEMBERS the body is repeated until the program has exactly that many
// instructions (a program of a real program's size, for the compile time of its translation).
// The program expects a flat memory: its data lives at BUSY_DATA and its stack below BUSY_STACK.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/m68k_busy_program.h"
#include "tools/shell.h"

namespace {

struct ea {
  uint16_t field;             // mode << 3 | register
  std::vector<uint16_t> ext;  // extension words
};

struct assembler {
  std::vector<uint16_t> words;  // from address 0
  uint32_t instructions = 0;

  uint32_t pc() const { return uint32_t(words.size() * 2); }
  void insn(uint16_t op, std::initializer_list<const ea*> operands = {},
            std::initializer_list<uint16_t> tail = {}) {
    words.push_back(op);
    for (uint16_t w : tail) words.push_back(w);
    for (const ea* e : operands)
      for (uint16_t w : e->ext) words.push_back(w);
    instructions++;
  }
};

ea dn(int r) { return {uint16_t(r), {}}; }
ea an(int r) { return {uint16_t(8 | r), {}}; }
ea ind(int r) { return {uint16_t(16 | r), {}}; }
ea post(int r) { return {uint16_t(24 | r), {}}; }
ea pre(int r) { return {uint16_t(32 | r), {}}; }
ea disp(int r, int16_t d) { return {uint16_t(40 | r), {uint16_t(d)}}; }
// (d8,An,Dx.W) or (d8,An,Dx.L)
ea index(int r, int x, bool whole, int8_t d) {
  return {uint16_t(48 | r), {uint16_t(x << 12 | (whole ? 0x800 : 0) | uint8_t(d))}};
}
ea abs_w(uint16_t a) { return {0x38, {a}}; }
ea abs_l(uint32_t a) { return {0x39, {uint16_t(a >> 16), uint16_t(a)}}; }
ea pc_disp(int16_t d) { return {0x3A, {uint16_t(d)}}; }
ea pc_index(int x, int8_t d) { return {0x3B, {uint16_t(x << 12 | uint8_t(d))}}; }
ea imm(int size, uint32_t v) {
  if (size == 4) return {0x3C, {uint16_t(v >> 16), uint16_t(v)}};
  return {0x3C, {uint16_t(size == 1 ? (v & 0xFF) : (v & 0xFFFF))}};
}

// Size fields: MOVE's (1 byte, 3 word, 2 long) and the others' (0, 1, 2).
uint16_t move_size(int s) { return s == 1 ? 1 : s == 2 ? 3 : 2; }
uint16_t op_size(int s) { return s == 1 ? 0 : s == 2 ? 1 : 2; }

// The data registers the body works on; D6 counts the inner loop and D7, which counts the calls
// and so stays small, is the index register of the indexed modes.
constexpr int DATA_REGS = 6;
constexpr int INDEX_REG = 7;

// Whether a branch at `at` reaches `target` with a 16-bit displacement.
bool near(uint32_t at, uint32_t target) {
  const int64_t d = int64_t(target) - int64_t(at + 2);
  return d >= -32768 && d <= 32767;
}

// One copy of the body; k rotates the registers and sizes so that the copies differ.
void body(assembler& a, int k, uint32_t subroutine) {
  auto d = [k](int i) { return (i + k) % DATA_REGS; };
  auto ar = [k](int i) { return (i + k) % 4; };  // A0-A3 point at the data
  const int sizes[3] = {1, 2, 4};
  // Sources: every mode; destinations: every alterable one.
  auto source = [&](int m, int s) -> ea {
    switch (m) {
      case 0: return dn(d(m + 1));
      case 1: return s == 1 ? dn(d(2)) : an(ar(1));
      case 2: return ind(ar(0));
      case 3: return post(ar(1));
      case 4: return pre(ar(2));
      case 5: return disp(ar(3), int16_t(0x40 + 2 * k));
      case 6: return index(ar(0), INDEX_REG, (k & 1) != 0, 4);
      case 7: return abs_w(0x0400);
      case 8: return abs_l(BUSY_DATA + 0x100 + 4 * uint32_t(k));
      case 9: return pc_disp(0);
      case 10: return pc_index(INDEX_REG, 2);
      default: return imm(s, 0x12345678u + uint32_t(k));
    }
  };
  auto dest = [&](int m) -> ea {
    switch (m) {
      case 0: return dn(d(m + 3));
      case 1: return ind(ar(2));
      case 2: return post(ar(3));
      case 3: return pre(ar(0));
      case 4: return disp(ar(1), int16_t(0x80 + 2 * k));
      case 5: return index(ar(2), INDEX_REG, (k & 1) == 0, -8);
      default: return abs_l(BUSY_DATA + 0x200 + 4 * uint32_t(k));
    }
  };
  auto tame = [&]() {
    for (int r = 0; r < DATA_REGS; r++) {
      ea mask = imm(4, 0x00000FFEu);
      ea dst = dn(r);
      a.insn(uint16_t(0x0280 | dst.field), {&mask});  // ANDI.L #$FFE,Dr
    }
  };
  tame();

  // MOVE: every source into a register and a register into every destination, every size.
  for (int s : sizes) {
    for (int m = 0; m < 12; m++) {
      ea src = source(m, s), dst = dn(d(4));
      a.insn(
          uint16_t(move_size(s) << 12 | (dst.field & 7) << 9 | (dst.field >> 3) << 6 | src.field),
          {&src, &dst});
    }
    for (int m = 1; m < 7; m++) {
      ea src = dn(d(5)), dst = dest(m);
      a.insn(
          uint16_t(move_size(s) << 12 | (dst.field & 7) << 9 | (dst.field >> 3) << 6 | src.field),
          {&src, &dst});
    }
  }
  // MOVEA, ADDA, SUBA, CMPA into A4/A5 from every source.
  for (int m = 0; m < 12; m++) {
    int s = m & 1 ? 4 : 2;
    ea src = source(m, s);
    a.insn(uint16_t(move_size(s) << 12 | (4 + (m & 1)) << 9 | 1 << 6 | src.field), {&src});
    ea src2 = source(m, s);
    const uint16_t line[3] = {0xD000, 0x9000, 0xB000};
    a.insn(uint16_t(line[m % 3] | (4 + (m & 1)) << 9 | (s == 4 ? 7 : 3) << 6 | src2.field),
           {&src2});
  }
  // ADD, SUB, AND, OR, CMP <ea>,Dn from every source; ADD, SUB, AND, OR, EOR Dn,<ea> to every
  // destination.
  const uint16_t lines[5] = {0xD000, 0x9000, 0xC000, 0x8000, 0xB000};
  for (int o = 0; o < 5; o++) {
    for (int m = 0; m < 12; m++) {
      int s = sizes[(m + o + k) % 3];
      // AND and OR take no address register.
      ea src = m == 1 && (o == 2 || o == 3) ? dn(d(2)) : source(m, s);
      a.insn(uint16_t(lines[o] | d(o) << 9 | op_size(s) << 6 | src.field), {&src});
    }
    for (int m = 0; m < 7; m++) {
      int s = sizes[(m + o) % 3];
      ea dst = dest(m);
      uint16_t line = o == 4 ? 0xB000 : lines[o];
      if (o == 4 || m > 0) {
        a.insn(uint16_t(line | d(5) << 9 | (4 + op_size(s)) << 6 | dst.field), {&dst});
      }
    }
  }
  // Immediate forms: ORI, ANDI, SUBI, ADDI, EORI, CMPI to every destination.
  const uint16_t imms[6] = {0x0000, 0x0200, 0x0400, 0x0600, 0x0A00, 0x0C00};
  for (int o = 0; o < 6; o++)
    for (int m = 0; m < 7; m++) {
      int s = sizes[(m + o + k) % 3];
      ea i = imm(s, 0x0F0F0F0Fu ^ uint32_t(k * 0x1111)), dst = dest(m);
      a.insn(uint16_t(imms[o] | op_size(s) << 6 | dst.field), {&i, &dst});
    }
  // ADDQ, SUBQ to every destination and to an address register.
  for (int m = 0; m < 7; m++) {
    int s = sizes[(m + k) % 3];
    ea dst = dest(m);
    a.insn(uint16_t(0x5000 | ((m + 1) & 7) << 9 | (m & 1) << 8 | op_size(s) << 6 | dst.field),
           {&dst});
  }
  a.insn(uint16_t(0x5000 | 3 << 9 | 2 << 6 | an(4).field));
  a.insn(uint16_t(0x5100 | 2 << 9 | 1 << 6 | an(5).field));
  // CLR, NEG, NEGX, NOT, TST on every destination.
  const uint16_t singles[5] = {0x4200, 0x4400, 0x4000, 0x4600, 0x4A00};
  for (int o = 0; o < 5; o++)
    for (int m = 0; m < 7; m++) {
      int s = sizes[(m + o) % 3];
      ea dst = dest(m);
      a.insn(uint16_t(singles[o] | op_size(s) << 6 | dst.field), {&dst});
    }
  // Register forms: MOVEQ, SWAP, EXT, EXG, ADDX, SUBX, ABCD, SBCD, MULU, MULS, DIVU, DIVS.
  a.insn(uint16_t(0x7000 | d(0) << 9 | uint8_t(-3 - k)));
  a.insn(uint16_t(0x4840 | d(1)));
  a.insn(uint16_t(0x4880 | d(2)));
  a.insn(uint16_t(0x48C0 | d(3)));
  a.insn(uint16_t(0xC140 | d(0) << 9 | d(1)));
  a.insn(uint16_t(0xC148 | 4 << 9 | 5));
  for (int s : sizes) {
    a.insn(uint16_t(0xD100 | d(2) << 9 | op_size(s) << 6 | d(3)));
    a.insn(uint16_t(0x9100 | d(4) << 9 | op_size(s) << 6 | d(5)));
  }
  a.insn(uint16_t(0xC100 | d(0) << 9 | d(1)));
  a.insn(uint16_t(0x8100 | d(2) << 9 | d(3)));
  a.insn(uint16_t(0xC108 | ar(0) << 9 | ar(1)));  // ABCD -(Ay),-(Ax)
  a.insn(uint16_t(0x8108 | ar(2) << 9 | ar(3)));  // SBCD -(Ay),-(Ax)
  {
    ea m1 = source(2, 2), m2 = source(0, 2), q = imm(2, 7 + uint32_t(k)), r = imm(2, 0xFFFD);
    a.insn(uint16_t(0xC0C0 | d(0) << 9 | m1.field), {&m1});
    a.insn(uint16_t(0xC1C0 | d(1) << 9 | m2.field), {&m2});
    a.insn(uint16_t(0x80C0 | d(2) << 9 | q.field), {&q});
    a.insn(uint16_t(0x81C0 | d(3) << 9 | r.field), {&r});
  }
  // Shifts and rotates: by an immediate and by a register, every kind and size; memory words.
  for (int kind = 0; kind < 4; kind++)
    for (int dir = 0; dir < 2; dir++) {
      int s = sizes[(kind + dir + k) % 3];
      a.insn(uint16_t(0xE000 | ((kind + 2 * dir + k) & 7) << 9 | dir << 8 | op_size(s) << 6 |
                      kind << 3 | d(kind)));
      a.insn(uint16_t(0xE020 | d(5) << 9 | dir << 8 | op_size(s) << 6 | kind << 3 | d(kind + 1)));
      ea dst = dest(1 + (kind + dir) % 6);
      a.insn(uint16_t(0xE0C0 | kind << 9 | dir << 8 | dst.field), {&dst});
    }
  // Bit operations by an immediate and by a register on registers and memory.
  for (int kind = 0; kind < 4; kind++) {
    ea r = dn(d(kind)), m = dest(1 + kind);
    a.insn(uint16_t(0x0800 | kind << 6 | r.field), {&r}, {uint16_t(3 + kind + k)});
    a.insn(uint16_t(0x0800 | kind << 6 | m.field), {&m}, {uint16_t(1 + kind)});
    a.insn(uint16_t(0x0100 | d(5) << 9 | kind << 6 | r.field), {&r});
    ea m2 = dest(2 + kind);
    a.insn(uint16_t(0x0100 | d(4) << 9 | kind << 6 | m2.field), {&m2});
  }
  // LEA from every control mode, MOVEP both ways, MOVEM to the stack and back.
  {
    ea srcs[7] = {ind(ar(0)),
                  disp(ar(1), 0x10),
                  index(ar(2), INDEX_REG, false, 6),
                  abs_w(0x1000),
                  abs_l(BUSY_DATA),
                  pc_disp(8),
                  pc_index(INDEX_REG, 4)};
    for (ea& e : srcs) a.insn(uint16_t(0x41C0 | (4 + (e.field & 1)) << 9 | e.field), {&e});
  }
  a.insn(uint16_t(0x0188 | d(0) << 9 | ar(0)), {}, {0x0020});   // MOVEP.W Dn,(d16,An)
  a.insn(uint16_t(0x01C8 | d(1) << 9 | ar(1)), {}, {0x0030});   // MOVEP.L Dn,(d16,An)
  a.insn(uint16_t(0x0108 | d(2) << 9 | ar(0)), {}, {0x0020});   // MOVEP.W (d16,An),Dn
  a.insn(uint16_t(0x0148 | d(3) << 9 | ar(1)), {}, {0x0030});   // MOVEP.L (d16,An),Dn
  a.insn(uint16_t(0x48E7), {}, {uint16_t(0xF000 >> (k & 3))});  // MOVEM.L regs,-(A7)
  a.insn(uint16_t(0x4CDF), {}, {uint16_t(0x000F << (k & 3))});  // MOVEM.L (A7)+,regs
  a.insn(uint16_t(0x48A7), {}, {0x0C00});                       // MOVEM.W D4-D5,-(A7)
  a.insn(uint16_t(0x4C9F), {}, {0x0030});                       // MOVEM.W (A7)+,D4-D5
  // Condition codes.
  a.insn(0x003C, {}, {0x0004});
  a.insn(0x023C, {}, {0x001B});
  a.insn(0x0A3C, {}, {0x0001});
  // Control flow: conditional branches taken or not, a call and a counted inner loop.
  for (int cc = 2; cc < 16; cc++) {
    a.insn(uint16_t(0x6000 | cc << 8 | 2));  // Bcc.S over the NOP
    a.insn(0x4E71);
  }
  a.insn(uint16_t(0x6600), {}, {4});  // BNE.W over the NOP
  a.insn(0x4E71);
  uint32_t at = a.pc();
  ea target = abs_l(subroutine);
  if (near(at, subroutine))
    a.insn(0x6100, {}, {uint16_t(subroutine - (at + 2))});  // BSR.W
  else
    a.insn(0x4EB9, {&target});            // JSR abs.L
  a.insn(0x4EB9, {&target});              // JSR abs.L
  a.insn(uint16_t(0x7000 | 6 << 9 | 3));  // MOVEQ #3,D6
  uint32_t top = a.pc();
  a.insn(uint16_t(0x5240 | d(0)));  // ADDQ.W #1,Dn
  at = a.pc();
  a.insn(0x51CE, {}, {uint16_t(top - (at + 2))});  // DBF D6,top
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: m68k_busy_gen OUT.bin [MEMBERS]\n");
    return 2;
  }
  const uint32_t want = argc == 3 ? uint32_t(strtoul(argv[2], nullptr, 0)) : 0;

  assembler a;
  a.words.assign(BUSY_START / 2, 0);
  // Vectors: the stack and the start.
  a.words[0] = uint16_t(BUSY_STACK >> 16);
  a.words[1] = uint16_t(BUSY_STACK);
  a.words[2] = uint16_t(BUSY_START >> 16);
  a.words[3] = uint16_t(BUSY_START);
  // The subroutine the body calls sits first: ADDQ.L #1,D7; RTS.
  uint32_t entry_branch = a.pc();
  a.insn(0x6000, {}, {0});  // BRA.W to the loop, patched below
  const uint32_t subroutine = a.pc();
  a.insn(0x5287);
  a.insn(0x4E75);
  const uint32_t loop = a.pc();
  a.words[entry_branch / 2 + 1] = uint16_t(loop - (entry_branch + 2));
  // Every pass starts from the same data pointers.
  for (int r = 0; r < 4; r++) {
    ea p = abs_l(BUSY_DATA + 0x2000 * uint32_t(r + 1));
    a.insn(uint16_t(0x41C0 | r << 9 | p.field), {&p});
  }
  for (int k = 0;; k++) {
    if (want == 0 && k == BUSY_COPIES) break;
    if (want != 0 && a.instructions + 600 > want) break;
    body(a, k, subroutine);
  }
  // Pad with NOPs to the exact count (the closing BRA is the last instruction).
  while (want != 0 && a.instructions + 1 < want) a.insn(0x4E71);
  const uint32_t at = a.pc();
  if (near(at, loop)) {
    a.insn(0x6000, {}, {uint16_t(loop - (at + 2))});  // BRA.W loop
  } else {
    ea target = abs_l(loop);
    a.insn(0x4EF9, {&target});  // JMP abs.L loop
  }

  std::string bytes;
  for (uint16_t w : a.words) {
    bytes.push_back(char(w >> 8));
    bytes.push_back(char(w));
  }
  char msg[512];
  if (!tool_write_if_changed(argv[1], bytes, msg, sizeof msg)) {
    fprintf(stderr, "m68k_busy_gen: %s\n", msg);
    return 1;
  }
  printf("%u instructions, %zu bytes\n", a.instructions, bytes.size());
  return 0;
}
