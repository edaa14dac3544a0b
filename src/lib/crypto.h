// The encrypted envelope in the host: the same key (PBKDF2-HMAC-SHA-256, 100000 rounds, from the
// installation's passphrase and salt) and the same layout as the interface's (12-byte vector ‖
// AES-256-GCM ciphertext ‖ 16-byte tag, as "ENC:" + Base64 in files), so that either half opens
// what the other sealed. OpenSSL does the work, with the processor's AES instructions.
#pragma once

#include "result.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace rv::crypto {

inline constexpr std::size_t kIvBytes = 12;
inline constexpr std::size_t kTagBytes = 16;
inline constexpr int kKeyRounds = 100000;

using Key = std::array<std::uint8_t, 32>;

Key deriveKey(std::string_view passphrase, std::string_view salt, int rounds = kKeyRounds);
// The installation's key, derived once per process.
const Key& installationKey();

// The plain bytes of sealed bytes (vector ‖ ciphertext ‖ tag), or why they do not open.
Result<std::string> open(const Key& key, std::string_view sealed);
// Seals `plain` with a fresh vector (or the one given, for tests).
std::string seal(const Key& key, std::string_view plain, std::string_view iv = {});
// The same for envelope text ("ENC:" + Base64).
Result<std::string> openText(const Key& key, std::string_view envelope);
std::string sealText(const Key& key, std::string_view plain);

// "s:" + hex of the vector and tag of sealed bytes: the identity the interface gives a snapshot.
std::string snapshotIdOf(std::string_view sealed);

// Seals a stream piece by piece: the whole plain text never has to be in one buffer.
class Sealer {
public:
    explicit Sealer(const Key& key);
    // With a vector of the caller's: for tests that compare sealed bytes with a known envelope.
    Sealer(const Key& key, std::string_view iv);
    ~Sealer();
    Sealer(const Sealer&) = delete;
    Sealer& operator=(const Sealer&) = delete;
    // The vector, which comes first in the sealed bytes.
    std::string_view iv() const;
    // Encrypts the next piece; the ciphertext is appended to `out`.
    void add(std::string_view plain, std::string& out);
    // Ends the stream: the tag, which comes last.
    std::string finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// Opens a stream piece by piece, the counterpart of Sealer: nothing it hands out may be trusted
// before finish() has checked the tag.
class Opener {
public:
    Opener(const Key& key, std::string_view iv);
    ~Opener();
    Opener(const Opener&) = delete;
    Opener& operator=(const Opener&) = delete;
    // Deciphers the next piece of ciphertext into `out` (room for as many bytes); false on failure.
    bool add(std::string_view cipher, char* out);
    // Checks the tag that ends the stream.
    bool finish(std::string_view tag);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

}  // namespace rv::crypto
