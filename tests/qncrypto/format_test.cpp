#include <openssl/ec.h>
#include <openssl/pem.h>

#include "tests/qncrypto/bare_openssl.h"
#include "tests/support/allocations.h"
#include "tests/support/failure.h"
#include "tests/support/trace_capture.h"

namespace qncrypto {
namespace {

using namespace test;
using qncore::ErrorInfoPtr;

Key key_of(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

/// What a function of OpenSSL writes.
template <class Write>
std::string written_by(const Write& write) {
    const OpensslHandle bio(BIO_new(BIO_s_mem()), BIO_free_all);
    write(bio.get());
    char* text = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &text);
    return {text, static_cast<std::size_t>(size)};
}

TEST(Formats, KeyPairsHaveTheSizeAskedForAndBelongTogether) {
    for (const unsigned int bits : {512U, 1032U}) {
        const KeyPair& pair = key_pair(bits);
        EXPECT_EQ(pair.private_context().keylength(), bits);
        EXPECT_EQ(pair.public_context().keylength(), bits);
        EXPECT_EQ(pair.public_context().modulus_size(), bits / 8);
        EXPECT_TRUE(RsaContext::public_key_from_private_key(pair.private_key) == pair.public_key);
        EXPECT_TRUE(BN_is_word(RSA_get0_e(pair.rsa().get()), 65537));
    }
}

TEST(Formats, KeyPairsHaveLimits) {
    const std::string report = "error.qncrypto.rsa.keygen|qncrypto::RsaContext::create_key_pair()";
    const std::string failed = report + "|Failed to generate RSA key pair";
    const std::string too_long = report + "|Excessively larget RSA key length specified";
    Key private_key;
    Key public_key;
    const auto create = [&](unsigned int bits) {
        return [&, bits] { RsaContext::create_key_pair(bits, private_key, public_key); };
    };
    const auto before = fail_operations();
    support::check_failures({{create(511), report},
                             {create(512), failed, openssl},
                             {create(32768), failed, openssl},
                             {create(32769), too_long},
                             {create(0xFFFFFFFF), too_long}});
    EXPECT_TRUE(private_key.empty() && public_key.empty());
}

TEST(Formats, OnlyKeysAreRead) {
    const KeyPair& pair = key_pair();
    const Key& key = pair.private_key;
    const std::string code = "error.qncrypto.rsa.key|qncrypto::";
    const std::tuple<const unsigned char*, std::size_t, const char*> cases[] = {
        {nullptr, 5, ""}, {key.data(), 0, ""}, {key.data(), key.size() - 1, openssl}};
    for (const auto& [bytes, size, cause] : cases) {
        support::check_failures({{[data = bytes, size = size] { RsaPrivateContext(data, size); },
                                  code + "RsaPrivateContext::RsaPrivateContext()", cause},
                                 {[data = bytes, size = size] { RsaPublicContext(data, size); },
                                  code + "RsaPublicContext::RsaPublicContext()", cause}});
    }
    support::check_failures({{[&] { RsaContext::public_key_from_private_key(pair.public_key); },
                              code + "RsaContext::public_key_from_private_key()", openssl}});
}

TEST(Formats, Pkcs8IsWrittenWithAPasswordAKeyAndACipherOnly) {
    const auto write = [](const Key& key, const char* password, const char* cipher) {
        return [=] { RsaContext::private_key_as_pkcs8_pem(key, key_of(password), cipher); };
    };
    const Key& key = key_pair().private_key;
    const std::string by = "|qncrypto::RsaContext::private_key_as_pkcs8_pem()";
    support::check_failures({
        {write(key_of("garbage"), "", "none"), "error.qncrypto.rsa.keystore.password" + by},
        {write(key_of("garbage"), "secret", "none"), "error.qncrypto.rsa.key" + by, openssl},
        {write(key, "secret", "rot13"),
         "error.qncrypto.rsa.keystore.cipher" + by + "|Unknown encryption cipher 'rot13'"},
        {write(key, "secret", nullptr), "error.qncrypto.rsa.keystore.cipher" + by},
        {write(key, "secret", "chacha20"), "error.qncrypto.rsa.keystore.encoding" + by, openssl},
    });
    const auto pem = RsaContext::private_key_as_pkcs8_pem(key, key_of("secret"), "AES-128-CBC");
    EXPECT_TRUE(pem.starts_with("-----BEGIN ENCRYPTED PRIVATE KEY-----\n"));
}

TEST(Formats, PublicPemIsOpensslsWithoutTheLastLineFeed) {
    for (const std::size_t size : {0U, 1U, 47U, 48U, 49U, 96U, 140U}) {
        const Bytes bytes = some_bytes(size);
        EXPECT_EQ(RsaContext::public_key_as_pem(Key(bytes.data(), size)) + '\n',
                  written_by([&](BIO* bio) {
                      PEM_write_bio(bio, PEM_STRING_RSA_PUBLIC, "", bytes.data(),
                                    static_cast<long>(size));
                  }));
    }
    const std::string pem = RsaContext::public_key_as_pem(key_pair().public_key);
    EXPECT_TRUE(RsaContext::public_key_from_pem(pem.data(), pem.size(), nullptr) ==
                key_pair().public_key);
}

TEST(Formats, PemTextThatIsNotReadGoesToTheSlotOrIsThrown) {
    const KeyPair& pair = key_pair();
    const std::string pkcs8 =
        RsaContext::private_key_as_pkcs8_pem(pair.private_key, key_of("secret"), "aes-128-cbc");
    const std::string of_another_kind = written_by([](BIO* bio) {
        const OpensslHandle key(EVP_EC_gen("P-256"), EVP_PKEY_free);
        PEM_write_bio_PKCS8PrivateKey(bio, key.get(), EVP_aes_128_cbc(), "secret", 6, nullptr,
                                      nullptr);
    });
    const std::string pem = RsaContext::public_key_as_pem(pair.public_key);
    std::string enciphered = pem;
    enciphered.insert(enciphered.find('\n') + 1, "Proc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,"
                                                 "00112233445566778899AABBCCDDEEFF\n\n");
    const auto read_private = [](const std::string& text, const char* password) {
        return [=](ErrorInfoPtr* slot) {
            EXPECT_TRUE(RsaContext::private_key_from_pkcs8_pem(text.data(), text.size(),
                                                               key_of(password), slot)
                            .empty());
        };
    };
    const auto read_public = [](const std::string& text) {
        return [=](ErrorInfoPtr* slot) {
            EXPECT_TRUE(RsaContext::public_key_from_pem(text.data(), text.size(), slot).empty());
        };
    };
    const std::string decoding = "error.qncrypto.rsa.keystore.decoding|";
    const std::string by = "qncrypto::RsaContext::private_key_from_pkcs8_pem()";
    const std::string bad_pem = decoding + "qncrypto::RsaContext::public_key_from_pem()";
    const std::string too_large =
        "error.qncore.safeCast|qncore::impl::safe_cast_throw_value_truncated()";
    const support::TraceCapture capture("11");
    const std::vector<support::FailureCase> cases{
        {read_private("no PEM", "secret"), decoding + by, openssl},
        {read_private(pkcs8, "Secret"), "error.qncrypto.rsa.keystore.decrypt|" + by, openssl},
        {read_private(of_another_kind, "secret"), decoding + by, openssl},
        {read_public(pem.substr(0, pem.size() - 2)), bad_pem + "|Error decoding RSA public key",
         openssl},
        {read_public(enciphered), bad_pem + "|Encrypted public key container not supported",
         openssl},
        {[&](ErrorInfoPtr* slot) {
             support::with_failing_allocation(1, support::Failing::once, [&] {
                 RsaContext::public_key_from_pem(pem.data(), pem.size(), slot);
             });
         },
         "error.qncore.exception|qncrypto::RsaContext::public_key_from_pem()"},
        // Beyond OpenSSL's int: the text is not read.
        {[](ErrorInfoPtr* slot) { RsaContext::public_key_from_pem("", 0x80000000, slot); },
         too_large},
        {[](ErrorInfoPtr* slot) {
             RsaContext::private_key_from_pkcs8_pem("", 0x80000000, Key(), slot);
         },
         too_large},
    };
    support::check_failures(cases);
    EXPECT_EQ(capture.lines().size(), cases.size()) << "one line a throw, none for a filled slot";
}

} // namespace
} // namespace qncrypto
