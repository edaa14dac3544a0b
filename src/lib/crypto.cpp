#include "crypto.h"

#include "base64.h"
#include "installation_settings.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

namespace rv::crypto {
namespace {

struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

std::string hexOf(std::string_view bytes) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kHex[c >> 4];
        out += kHex[c & 15];
    }
    return out;
}

// EVP lengths are ints: large texts go through in pieces.
constexpr std::size_t kPiece = std::size_t{1} << 30;

}  // namespace

Key deriveKey(std::string_view passphrase, std::string_view salt, int rounds) {
    Key key{};
    if (PKCS5_PBKDF2_HMAC(passphrase.data(), static_cast<int>(passphrase.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), rounds,
                          EVP_sha256(), static_cast<int>(key.size()), key.data()) != 1)
        throw std::runtime_error("PBKDF2 failed");
    return key;
}

const Key& installationKey() {
    static const Key key = deriveKey(installation::kEnvelopePassphrase, installation::kEnvelopeSalt);
    return key;
}

Result<std::string> open(const Key& key, std::string_view sealed) {
    if (sealed.size() < kIvBytes + kTagBytes) return Result<std::string>::failure("sealed bytes too short");
    const auto iv = sealed.substr(0, kIvBytes);
    const auto body = sealed.substr(kIvBytes, sealed.size() - kIvBytes - kTagBytes);
    const auto tag = sealed.substr(sealed.size() - kTagBytes);
    CipherContext c;
    if (!c.ctx || EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kIvBytes), nullptr) != 1 ||
        EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.data(), reinterpret_cast<const unsigned char*>(iv.data())) != 1)
        return Result<std::string>::failure("the cipher could not be set up");
    std::string plain(body.size(), '\0');
    std::size_t done = 0;
    while (done < body.size()) {
        const std::size_t n = std::min(kPiece, body.size() - done);
        int got = 0;
        if (EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data() + done), &got,
                              reinterpret_cast<const unsigned char*>(body.data() + done), static_cast<int>(n)) != 1)
            return Result<std::string>::failure("decryption failed");
        done += static_cast<std::size_t>(got);
    }
    if (EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes),
                            const_cast<char*>(tag.data())) != 1)
        return Result<std::string>::failure("decryption failed");
    int last = 0;
    if (EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data() + done), &last) != 1)
        return Result<std::string>::failure("the envelope does not open with this installation's key");
    return Result<std::string>::success(std::move(plain));
}

struct Sealer::State {
    CipherContext c;
    unsigned char iv[kIvBytes];
};

Sealer::Sealer(const Key& key) : Sealer(key, std::string_view{}) {}

Sealer::Sealer(const Key& key, std::string_view iv) : m_state(std::make_unique<State>()) {
    if (iv.size() == kIvBytes)
        std::copy(iv.begin(), iv.end(), reinterpret_cast<char*>(m_state->iv));
    else if (RAND_bytes(m_state->iv, static_cast<int>(kIvBytes)) != 1)
        throw std::runtime_error("no random vector");
    if (!m_state->c.ctx || EVP_EncryptInit_ex(m_state->c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(m_state->c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kIvBytes), nullptr) != 1 ||
        EVP_EncryptInit_ex(m_state->c.ctx, nullptr, nullptr, key.data(), m_state->iv) != 1)
        throw std::runtime_error("the cipher could not be set up");
}

Sealer::~Sealer() = default;

std::string_view Sealer::iv() const { return {reinterpret_cast<const char*>(m_state->iv), kIvBytes}; }

void Sealer::add(std::string_view plain, std::string& out) {
    std::size_t done = 0;
    while (done < plain.size()) {
        const std::size_t n = std::min(kPiece, plain.size() - done);
        const std::size_t at = out.size();
        out.resize(at + n);
        int got = 0;
        if (EVP_EncryptUpdate(m_state->c.ctx, reinterpret_cast<unsigned char*>(out.data() + at), &got,
                              reinterpret_cast<const unsigned char*>(plain.data() + done), static_cast<int>(n)) != 1)
            throw std::runtime_error("encryption failed");
        out.resize(at + static_cast<std::size_t>(got));
        done += n;
    }
}

std::string Sealer::finish() {
    unsigned char rest[32];
    int got = 0;
    if (EVP_EncryptFinal_ex(m_state->c.ctx, rest, &got) != 1) throw std::runtime_error("encryption failed");
    std::string tag(kTagBytes, '\0');
    if (EVP_CIPHER_CTX_ctrl(m_state->c.ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), tag.data()) != 1)
        throw std::runtime_error("encryption failed");
    return tag;
}

struct Opener::State {
    CipherContext c;
    bool ready = false;
};

Opener::Opener(const Key& key, std::string_view iv) : m_state(std::make_unique<State>()) {
    m_state->ready = iv.size() == kIvBytes && m_state->c.ctx &&
                     EVP_DecryptInit_ex(m_state->c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
                     EVP_CIPHER_CTX_ctrl(m_state->c.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kIvBytes), nullptr) == 1 &&
                     EVP_DecryptInit_ex(m_state->c.ctx, nullptr, nullptr, key.data(),
                                        reinterpret_cast<const unsigned char*>(iv.data())) == 1;
}

Opener::~Opener() = default;

bool Opener::add(std::string_view cipher, char* out) {
    std::size_t done = 0;
    while (m_state->ready && done < cipher.size()) {
        const std::size_t n = std::min(kPiece, cipher.size() - done);
        int got = 0;
        if (EVP_DecryptUpdate(m_state->c.ctx, reinterpret_cast<unsigned char*>(out + done), &got,
                              reinterpret_cast<const unsigned char*>(cipher.data() + done), static_cast<int>(n)) != 1 ||
            static_cast<std::size_t>(got) != n)
            m_state->ready = false;
        done += n;
    }
    return m_state->ready;
}

bool Opener::finish(std::string_view tag) {
    if (!m_state->ready || tag.size() != kTagBytes) return false;
    m_state->ready = false;
    unsigned char rest[32];
    int got = 0;
    return EVP_CIPHER_CTX_ctrl(m_state->c.ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes),
                               const_cast<char*>(tag.data())) == 1 &&
           EVP_DecryptFinal_ex(m_state->c.ctx, rest, &got) == 1 && got == 0;
}

std::string seal(const Key& key, std::string_view plain, std::string_view iv) {
    Sealer sealer(key, iv);
    std::string out(sealer.iv());
    out.reserve(kIvBytes + plain.size() + kTagBytes);
    sealer.add(plain, out);
    out += sealer.finish();
    return out;
}

Result<std::string> openText(const Key& key, std::string_view envelope) {
    if (envelope.substr(0, 4) != "ENC:") return Result<std::string>::failure("not an envelope");
    auto sealed = decodeBase64(envelope.substr(4));
    if (!sealed) return Result<std::string>::failure(sealed.error());
    return open(key, *sealed);
}

std::string sealText(const Key& key, std::string_view plain) { return "ENC:" + encodeBase64(seal(key, plain)); }

std::string snapshotIdOf(std::string_view sealed) {
    if (sealed.size() < kIvBytes + kTagBytes) return {};
    return "s:" + hexOf(sealed.substr(0, kIvBytes)) + hexOf(sealed.substr(sealed.size() - kTagBytes));
}

}  // namespace rv::crypto
