/*
 * Computes the TIFF bounds that Limits declares, and keeps the process's decode times in atomics.
 * SetDecodeTimes therefore changes what every later Process() returns, while every other field
 * keeps its default.
 */
#include "standin/decoding/Limits.h"

#include <algorithm>
#include <atomic>

#include "standin/decoding/ReaderTools.h"

namespace quillfen::standin {

namespace {

// Both atomics start at a default-built Limits' times, so Process() matches Limits{} until a time
// is set.
std::atomic<unsigned> g_cpuSeconds{Limits{}.cpuSeconds}, g_wallSeconds{Limits{}.wallSeconds};

}  // namespace

uint64_t Limits::TiffAllocation(uint64_t width, uint64_t height, uint64_t units, uint64_t unitBytes,
                                uint64_t fileSize) const {
    // Where no unit's data was measured, this allows 16 bytes a pixel: 100 x 100 gives 160000.
    const uint64_t decoded = unitBytes == 0 ? SaturatingMul(16, SaturatingMul(width, height)) : SaturatingMul(2, unitBytes);
    const uint64_t most = std::max({fileSize, decoded, SaturatingMul(16, units)});
    // Adds 8 MB, clamping at UINT64_MAX instead of wrapping.
    return most > UINT64_MAX - (8ull << 20) ? UINT64_MAX : most + (8ull << 20);
}

uint64_t Limits::TiffMostRead(uint64_t fileSize) {
    const uint64_t twice = SaturatingMul(2, fileSize);
    // A 10 MB file gives 20 MB + 64 MB = 84 MB.
    return twice > UINT64_MAX - (64ull << 20) ? UINT64_MAX : twice + (64ull << 20);
}

Limits Limits::Process() {
    Limits limits;
    limits.cpuSeconds = g_cpuSeconds;
    limits.wallSeconds = g_wallSeconds;
    return limits;
}

void Limits::SetDecodeTimes(unsigned cpuSeconds, unsigned wallSeconds) {
    g_cpuSeconds = cpuSeconds;
    g_wallSeconds = wallSeconds;
}

}  // namespace quillfen::standin
