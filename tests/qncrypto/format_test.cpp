#include <gtest/gtest.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/pem.h>

#include "qncore/errors.h"
#include "tests/qncrypto/bare_openssl.h"

namespace qncrypto {
namespace {

using namespace test;
using qncore::ErrorInfoPtr;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free_all)>;

constexpr const char* create_text = "qncrypto::RsaContext::create_key_pair()";
constexpr const char* to_pkcs8_text = "qncrypto::RsaContext::private_key_as_pkcs8_pem()";
constexpr const char* from_pkcs8_text = "qncrypto::RsaContext::private_key_from_pkcs8_pem()";
constexpr const char* from_pem_text = "qncrypto::RsaContext::public_key_from_pem()";

Key key_of(const std::string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

std::string content_of(const Bio& bio) {
    char* text = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &text);
    return {text, static_cast<std::size_t>(size)};
}

class Formats : public testing::Test {
  protected:
    Formats() { ERR_clear_error(); }
};

TEST_F(Formats, KeyPairsHaveTheSizeAskedForAndBelongTogether) {
    for (const unsigned int bits : {512U, 1024U, 1032U}) {
        const KeyPair& pair = key_pair(bits);
        EXPECT_EQ(pair.private_context().keylength(), bits);
        EXPECT_EQ(pair.public_context().keylength(), bits);
        EXPECT_EQ(pair.public_context().modulus_size(), bits / 8);
        EXPECT_TRUE(RsaContext::public_key_from_private_key(pair.private_key) == pair.public_key);
        const Rsa rsa = pair.rsa();
        EXPECT_EQ(RSA_check_key(rsa.get()), 1);
        EXPECT_TRUE(BN_is_word(RSA_get0_e(rsa.get()), 65537));
    }
}

TEST_F(Formats, KeyPairsHaveLimits) {
    struct Case {
        unsigned int bits;
        const char* text;
    };
    const Case cases[] = {
        {0, "Specified RSA key length is insufficient"},
        {511, "Specified RSA key length is insufficient"},
        {32769, "Excessively larget RSA key length specified"},
        {0xFFFFFFFF, "Excessively larget RSA key length specified"},
    };
    Key private_key;
    Key public_key;
    for (const Case& test : cases) {
        expect_error(
            thrown_by([&] { RsaContext::create_key_pair(test.bits, private_key, public_key); }),
            error::qncrypto_rsa_keygen, test.text, create_text, false);
    }
    const FailingOpenssl failing;
    for (const unsigned int bits : {512U, 32768U}) {
        expect_error(thrown_by([&] { RsaContext::create_key_pair(bits, private_key, public_key); }),
                     error::qncrypto_rsa_keygen, "Failed to generate RSA key pair", create_text,
                     true);
    }
    EXPECT_TRUE(private_key.empty() && public_key.empty());
}

TEST_F(Formats, ContextsRefuseWhatIsNoKey) {
    const Bytes garbage = some_bytes(40);
    const KeyPair& pair = key_pair();
    struct Case {
        const unsigned char* bytes;
        std::size_t size;
        const char* private_text;
        const char* public_text;
        bool from_openssl;
    };
    const char* const no_private = "Private Key size is 0";
    const char* const no_public = "Public Key size is 0";
    const char* const bad_private = "Invalid private RSA key specified";
    const char* const bad_public = "Invalid public RSA key specified";
    const Case cases[] = {
        {nullptr, 0, no_private, no_public, false},
        {nullptr, 5, no_private, no_public, false},
        {garbage.data(), 0, no_private, no_public, false},
        {garbage.data(), 40, bad_private, bad_public, true},
        {pair.private_key.data(), pair.private_key.size() - 1, bad_private, bad_public, true},
        {pair.public_key.data(), pair.public_key.size() - 1, bad_private, bad_public, true},
    };
    for (const Case& test : cases) {
        expect_error(thrown_by([&] { RsaPrivateContext(test.bytes, test.size); }),
                     error::qncrypto_rsa_key, test.private_text,
                     "qncrypto::RsaPrivateContext::RsaPrivateContext()", test.from_openssl);
        expect_error(thrown_by([&] { RsaPublicContext(test.bytes, test.size); }),
                     error::qncrypto_rsa_key, test.public_text,
                     "qncrypto::RsaPublicContext::RsaPublicContext()", test.from_openssl);
    }
    for (const Key& key : {Key(), Key(garbage.data(), 40), pair.public_key}) {
        expect_error(thrown_by([&] { RsaContext::public_key_from_private_key(key); }),
                     error::qncrypto_rsa_key, bad_private,
                     "qncrypto::RsaContext::public_key_from_private_key()", true);
    }
}

TEST_F(Formats, Pkcs8IsReadByOpensslAndBack) {
    const KeyPair& pair = key_pair();
    const std::string password = "pass word";
    for (const char* cipher : {"aes-256-cbc", "AES-128-CBC", "des-ede3-cbc", "camellia-192-cbc"}) {
        const std::string pem =
            RsaContext::private_key_as_pkcs8_pem(pair.private_key, key_of(password), cipher);
        EXPECT_TRUE(pem.starts_with("-----BEGIN ENCRYPTED PRIVATE KEY-----\n")) << cipher;
        const Key back = RsaContext::private_key_from_pkcs8_pem(pem.data(), pem.size(),
                                                                key_of(password), nullptr);
        EXPECT_TRUE(back == pair.private_key) << cipher;
        const Bio bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free_all);
        std::string given = password;
        const Pkey read(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, given.data()),
                        EVP_PKEY_free);
        ASSERT_TRUE(read) << cipher;
        EXPECT_EQ(EVP_PKEY_eq(read.get(), pair.pkey().get()), 1) << cipher;
    }
}

TEST_F(Formats, Pkcs8IsNotWrittenWithoutAPasswordAKeyAndACipher) {
    const Key password = key_of("secret");
    const Key garbage = key_of("garbage");
    const Key& key = key_pair().private_key;
    struct Case {
        const Key& key;
        Key password;
        const char* cipher;
        const qncore::ErrorCode& code;
        const char* text;
        bool from_openssl;
    };
    const Case cases[] = {
        {garbage, Key(), "none", error::qncrypto_rsa_keystore_password, "No password specified",
         false},
        {garbage, password, "none", error::qncrypto_rsa_key, "Invalid private RSA key specified",
         true},
        {key, password, "rot13", error::qncrypto_rsa_keystore_cipher,
         "Unknown encryption cipher 'rot13'", false},
        {key, password, nullptr, error::qncrypto_rsa_keystore_cipher,
         "Unknown encryption cipher ''", false},
        {key, password, "chacha20", error::qncrypto_rsa_keystore_encoding,
         "Error encrypting private key", true},
    };
    for (const Case& test : cases) {
        ERR_clear_error();
        expect_error(thrown_by([&] {
                         RsaContext::private_key_as_pkcs8_pem(test.key, test.password, test.cipher);
                     }),
                     test.code, test.text, to_pkcs8_text, test.from_openssl);
    }
}

/// A PKCS#8 text that holds a key of another kind.
std::string pkcs8_of_curve_key(const char* password) {
    const Pkey key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    const Bio bio(BIO_new(BIO_s_mem()), BIO_free_all);
    PEM_write_bio_PKCS8PrivateKey(bio.get(), key.get(), EVP_aes_128_cbc(), password, 6, nullptr,
                                  nullptr);
    return content_of(bio);
}

TEST_F(Formats, PublicPemIsOpensslsWithoutTheLastLineFeed) {
    for (const std::size_t size : {0U, 1U, 47U, 48U, 49U, 96U, 140U}) {
        const Bytes bytes = some_bytes(size);
        const Bio bio(BIO_new(BIO_s_mem()), BIO_free_all);
        PEM_write_bio(bio.get(), PEM_STRING_RSA_PUBLIC, "", bytes.data(), static_cast<long>(size));
        EXPECT_EQ(RsaContext::public_key_as_pem(Key(bytes.data(), size)) + '\n', content_of(bio));
    }
    const std::string pem = RsaContext::public_key_as_pem(key_pair().public_key);
    EXPECT_TRUE(RsaContext::public_key_from_pem(pem.data(), pem.size(), nullptr) ==
                key_pair().public_key);
}

/// A public key as PEM text behind a password, which OpenSSL writes when told to.
std::string enciphered_public_pem() {
    const Bio bio(BIO_new(BIO_s_mem()), BIO_free_all);
    const unsigned char password[] = "secret";
    PEM_ASN1_write_bio(
        [](const void* rsa, unsigned char** out) {
            return i2d_RSAPublicKey(static_cast<const RSA*>(rsa), out);
        },
        PEM_STRING_RSA_PUBLIC, bio.get(), key_pair().rsa().get(), EVP_aes_128_cbc(), password, 6,
        nullptr, nullptr);
    return content_of(bio);
}

TEST_F(Formats, PemTextThatIsNotReadGoesToTheSlotOrIsThrown) {
    const std::string pkcs8 = RsaContext::private_key_as_pkcs8_pem(key_pair().private_key,
                                                                   key_of("secret"), "aes-128-cbc");
    const std::string pem = RsaContext::public_key_as_pem(key_pair().public_key);
    const auto& decoding = error::qncrypto_rsa_keystore_decoding;
    const auto& decrypt = error::qncrypto_rsa_keystore_decrypt;
    const char* const bad_pkcs8 = "Error decoding PKCS#8 private key";
    const char* const bad_password = "Error decrypting PKCS#8 private key (password wrong?)";
    const char* const bad_pem = "Error decoding RSA public key";
    struct Case {
        std::string text;
        const char* password; ///< null: a public key is read
        const qncore::ErrorCode& code;
        const char* message;
    };
    const Case cases[] = {
        {"", "secret", decoding, bad_pkcs8},
        {"no PEM", "secret", decoding, bad_pkcs8},
        {pkcs8.substr(0, pkcs8.size() / 2), "secret", decoding, bad_pkcs8},
        {pkcs8, "Secret", decrypt, bad_password},
        {pkcs8, "", decrypt, bad_password},
        {pkcs8_of_curve_key("secret"), "secret", decoding, bad_pkcs8},
        {"", nullptr, decoding, bad_pem},
        {"no PEM", nullptr, decoding, bad_pem},
        {pem.substr(0, pem.size() - 2), nullptr, decoding, bad_pem},
        {RsaContext::public_key_as_pem(key_of("garbage")), nullptr, decoding, bad_pem},
        {enciphered_public_pem(), nullptr, decoding,
         "Encrypted public key container not supported"},
    };
    const auto read = [](const char* text, std::size_t size, const char* password,
                         ErrorInfoPtr* slot) {
        return password == nullptr
                   ? RsaContext::public_key_from_pem(text, size, slot)
                   : RsaContext::private_key_from_pkcs8_pem(text, size, key_of(password), slot);
    };
    for (const Case& test : cases) {
        const char* const function = test.password == nullptr ? from_pem_text : from_pkcs8_text;
        ErrorInfoPtr slot;
        EXPECT_TRUE(read(test.text.data(), test.text.size(), test.password, &slot).empty());
        expect_error(slot, test.code, test.message, function, true);
        expect_error(
            thrown_by([&] { read(test.text.data(), test.text.size(), test.password, nullptr); }),
            test.code, test.message, function, true);
    }
    for (const char* password : {"secret", static_cast<const char*>(nullptr)}) {
        ErrorInfoPtr slot; // beyond OpenSSL's int
        EXPECT_TRUE(read("", 0x80000000, password, &slot).empty());
        ASSERT_TRUE(slot);
        EXPECT_EQ(slot->code(), qncore::error::qncore_safeCast);
    }
}

} // namespace
} // namespace qncrypto
