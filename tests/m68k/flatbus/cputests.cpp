/*
 * Reads the 68000 single-step test vectors from gzip-compressed binary files and moves states
 * between the vectors and the runtime. cputests_load_m68k inflates the whole file into memory,
 * then a reader walks it in little-endian order and checks a magic word at the head of each block.
 * A short read or a wrong magic clears reader::ok, which ends the loops and makes the load return
 * 0. cputests_apply resets the flat bus and writes a state's RAM and registers into a context, and
 * cputests_compare reads them back against a final state.
 */
#include "tests/m68k/flatbus/cputests.h"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

#include "tests/m68k/flatbus/flat_bus.h"

namespace {

// True only when the path exists and is a directory. A failed stat counts as absent.
bool is_dir(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A bounds-checked little-endian reader over the decompressed file.
struct reader {
    // Held by reference, so the buffer must outlive the reader.
    const std::vector<uint8_t>& data;
    size_t pos = 0;
    // Once cleared by a short read or a wrong magic, nothing sets it back, so callers can check it
    // once after a run of reads.
    bool ok = true;

    uint32_t u32()
    {
        if (pos + 4 > data.size()) {
            ok = false;
            return 0;
        }
        // Little-endian: the bytes 01 02 03 04 give 0x04030201.
        const uint32_t v = uint32_t(data[pos]) | uint32_t(data[pos + 1]) << 8 | uint32_t(data[pos + 2]) << 16 |
                           uint32_t(data[pos + 3]) << 24;
        pos += 4;
        return v;
    }
    uint16_t u16()
    {
        if (pos + 2 > data.size()) {
            ok = false;
            return 0;
        }
        const uint16_t v = uint16_t(data[pos] | data[pos + 1] << 8);
        pos += 2;
        return v;
    }
    uint8_t u8()
    {
        if (pos + 1 > data.size()) {
            ok = false;
            return 0;
        }
        return data[pos++];
    }
    // Each block starts with a size word, which is skipped without being checked, and then a magic
    // word. A mismatch clears ok.
    bool expect(uint32_t magic)
    {
        u32();  // block size
        if (u32() != magic)
            ok = false;
        return ok;
    }
};

// On a wrong block magic it returns and leaves s untouched. The RAM loop also stops as soon as ok
// is cleared, so a damaged count cannot run it past the end of the data.
void read_state(reader& r, m68k_vector_state* s)
{
    if (!r.expect(0x01234567))
        return;
    for (uint32_t& d : s->d)
        d = r.u32();
    for (uint32_t& a : s->a)
        a = r.u32();
    s->usp = r.u32();
    s->ssp = r.u32();
    s->sr = r.u32();
    s->pc = r.u32();
    s->prefetch[0] = r.u32();
    s->prefetch[1] = r.u32();
    const uint32_t n = r.u32();
    for (uint32_t i = 0; i < n && r.ok; i++) {
        const uint32_t address = r.u32();
        const uint16_t word = r.u16();
        s->ram.emplace_back(address, word);
    }
}

}  // namespace

std::string cputests_m68k_dir()
{
    // GORLUND_CPUTESTS may name the parent of the m68000 folder or the folder itself. The
    // subfolder is tried first.
    if (const char* env = std::getenv("GORLUND_CPUTESTS")) {
        for (const std::string& dir : {std::string(env) + "/m68000", std::string(env)})
            if (is_dir(dir))
                return dir;
    }
    const char* root = std::getenv("GORLUND_SOURCE_DIR");
    // Otherwise the folder is looked for relative to GORLUND_SOURCE_DIR, or to the working
    // directory when that variable is unset. The result is empty when the folder is not there.
    const std::string dir = std::string(root ? root : ".") + "/../shared/cputests/m68000";
    return is_dir(dir) ? dir : std::string();
}

int cputests_load_m68k(const std::string& dir, const std::string& family, std::vector<m68k_vector>* out,
                       std::string* error)
{
    const std::string path = dir + "/" + family + ".json.bin.gz";
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot open " + path;
        return 0;
    }
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    int n;
    // The loop ends when gzread returns 0 at the end or a negative value on error. Either way, the
    // bytes gathered so far are parsed.
    while ((n = gzread(f, buf, sizeof buf)) > 0)
        data.insert(data.end(), buf, buf + n);
    gzclose(f);

    reader r{data};
    // The file starts with its own magic and then the vector count.
    if (r.u32() != 0x1A3F5D71) {
        *error = path + " is not a vector file";
        return 0;
    }
    const uint32_t count = r.u32();
    // The output is cleared before parsing, so on failure it holds only the vectors read so far.
    out->clear();
    for (uint32_t t = 0; t < count && r.ok; t++) {
        m68k_vector v;
        // The vector's header block. Its result matters only through ok.
        r.expect(0xABC12367);
        if (r.expect(0x89ABCDEF)) {
            const uint32_t len = r.u32();
            // The name bytes follow the length directly. A length that runs past the end clears
            // ok, and pos moves on in either case.
            if (r.pos + len <= data.size())
                v.name.assign(reinterpret_cast<const char*>(&data[r.pos]), len);
            else
                r.ok = false;
            r.pos += len;
        }
        read_state(r, &v.initial);
        read_state(r, &v.final);
        if (r.expect(0x456789AB)) {
            v.cycles = r.u32();
            const uint32_t nt = r.u32();
            for (uint32_t i = 0; i < nt && r.ok; i++) {
                m68k_vector_transaction tr{};
                tr.kind = r.u8();
                tr.cycles = r.u32();
                // Kind 0 (idle) carries only its cycle count. Every other kind has five more
                // words.
                if (tr.kind != 0) {
                    tr.function_code = r.u32();
                    tr.address = r.u32();
                    tr.data = r.u32();
                    tr.uds = r.u32();
                    tr.lds = r.u32();
                }
                v.transactions.push_back(tr);
            }
        }
        out->push_back(std::move(v));
    }
    if (!r.ok) {
        *error = path + " is damaged";
        return 0;
    }
    return 1;
}

void cputests_apply(const m68k_vector_state& s, m68k_context* ctx)
{
    // Reset zeroes the pages written since the last reset, so each vector starts over zeroed
    // memory plus its own RAM words.
    flatbus_reset();
    for (const auto& [address, word] : s.ram)
        flatbus_poke16(address, word);
    *ctx = m68k_context{};
    for (int i = 0; i < 8; i++)
        ctx->regs[i] = s.d[i];
    for (int i = 0; i < 7; i++)
        ctx->regs[8 + i] = s.a[i];
    ctx->sr = uint16_t(s.sr);
    const bool super = s.sr & M68K_SR_S;
    ctx->regs[15] = super ? s.ssp : s.usp;
    ctx->other_sp = super ? s.usp : s.ssp;
    // For example, an opcode at 0x1000 arrives as pc 0x1004 and is stored as 0x1000.
    ctx->pc = s.pc - 4;
}

bool cputests_has_exception(const m68k_vector& v)
{
    if (v.initial.sr & M68K_SR_T)
        return true;
    for (const m68k_vector_transaction& t : v.transactions)
        if (t.kind == 4 || t.kind == 5)
            return true;
    return false;
}

std::string cputests_compare(const m68k_vector_state& e, const m68k_context* ctx)
{
    std::string out;
    // Appends one line per mismatch, for example "D3: expected 00000010, got 00000000".
    auto check = [&](const std::string& what, uint32_t expected, uint32_t actual) {
        if (expected != actual) {
            char line[64];
            std::snprintf(line, sizeof line, ": expected %08X, got %08X\n", expected, actual);
            out += what + line;
        }
    };
    static const char* const names[15] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7",
                                           "A0", "A1", "A2", "A3", "A4", "A5", "A6"};
    for (int i = 0; i < 8; i++)
        check(names[i], e.d[i], ctx->regs[i]);
    for (int i = 0; i < 7; i++)
        check(names[8 + i], e.a[i], ctx->regs[8 + i]);
    check("SR", e.sr, ctx->sr);
    // Picks the register for each stack pointer by the context's S bit, not the expected one. A
    // differing S bit already shows up on the SR line.
    const bool super = ctx->sr & M68K_SR_S;
    check("USP", e.usp, super ? ctx->other_sp : ctx->regs[15]);
    check("SSP", e.ssp, super ? ctx->regs[15] : ctx->other_sp);
    for (const auto& [address, word] : e.ram) {
        char where[32];
        // The address is masked to 24 bits only for the text. The lookup passes the full address
        // to the bus, which wraps it.
        std::snprintf(where, sizeof where, "word at %06X", address & 0xFFFFFF);
        check(where, word, flatbus_peek16(address));
    }
    return out;
}
