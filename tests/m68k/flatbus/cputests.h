// Reader of the 68000 single-step test vectors (../shared/cputests/m68000 beside the repository,
// or the folder named by GORLUND_CPUTESTS), and loading of a vector's state into a context over
// the flat test memory.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "m68k/m68k.h"

struct m68k_vector_state {
    uint32_t d[8];
    uint32_t a[7];
    uint32_t usp, ssp, sr, pc;  // pc: the opcode's address + 4
    uint32_t prefetch[2];       // the opcode word and the word after it
    std::vector<std::pair<uint32_t, uint16_t>> ram;  // words at even addresses
};

// Transaction kinds: 0 idle, 1 write, 2 read, 3 TAS, 4 read address error, 5 write address error.
struct m68k_vector_transaction {
    uint8_t kind;
    uint32_t cycles;
    uint32_t function_code, address, data, uds, lds;
};

struct m68k_vector {
    std::string name;
    m68k_vector_state initial;
    m68k_vector_state final;
    uint32_t cycles;  // the instruction's whole time
    std::vector<m68k_vector_transaction> transactions;
};

// The m68000 vector folder, or "" when it is not there.
std::string cputests_m68k_dir();

// Loads NAME.json.bin.gz (for example "DIVU" or "ADD.w") from the folder. 0 with a reason in
// error when the file is missing or damaged.
int cputests_load_m68k(const std::string& dir, const std::string& family, std::vector<m68k_vector>* out,
                       std::string* error);

// Clears the flat memory and loads a vector's RAM and registers into ctx (A7 from usp or ssp by S;
// the other in other_sp; pc = the opcode's address).
void cputests_apply(const m68k_vector_state& state, m68k_context* ctx);

// Whether the vector involves an exception the runtime does not model: a set trace bit or an
// address error.
bool cputests_has_exception(const m68k_vector& v);

// Compares ctx and the flat memory with a final state (registers, both stack pointers, sr, RAM;
// pc is left to the caller). Returns "" when they agree, else one line per difference.
std::string cputests_compare(const m68k_vector_state& expected, const m68k_context* ctx);
