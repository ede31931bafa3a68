#pragma once
// PBKDF2 with HMAC-SHA1 (RFC 2898), the key derivation of configuration documents.

#include <cstdint>
#include <span>

namespace fps {

// How SHA-1 blocks are computed. `automatic` takes the SHA instructions when the CPU has them.
enum class Sha1Engine { automatic, portable, sha_ni };

// Whether this CPU has the SHA instructions (with SSE4.1) the fast engine uses.
bool sha1_sha_ni_available();

// Fills `out` (any length; each 20 bytes cost `iterations` HMAC pairs) from the password and
// salt. `iterations` < 1, or `sha_ni` on a CPU without it, is a programming error.
// Passwords longer than 64 bytes are hashed first, as HMAC prescribes.
void pbkdf2_hmac_sha1(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt, int iterations,
                      std::span<std::uint8_t> out, Sha1Engine engine = Sha1Engine::automatic);

}  // namespace fps
