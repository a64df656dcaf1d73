// The client must refuse a TLS peer whose certificate it cannot verify.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include <unistd.h>

#include "platform/net/http_client.h"
#include "support/engine_fixture.h"
#include "support/net_support.h"

namespace {

// Writes a fresh self-signed certificate for 127.0.0.1 and its key as PEM files.
void WriteSelfSigned(const std::string& certPath, const std::string& keyPath) {
    // The deleters free the OpenSSL objects on each way out, also when an ASSERT returns early.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(2048), &EVP_PKEY_free);
    ASSERT_TRUE(key);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    // The field counts from zero, so 2 means X.509 version 3.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
    // Valid from now for an hour, so that the dates are no ground for refusing it.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same, which together with signing by its own key makes the
    // certificate self-signed.
    X509_set_issuer_name(cert.get(), name);
    // Comes last because the signature covers all the fields set above.
    ASSERT_GT(X509_sign(cert.get(), key.get(), EVP_sha256()), 0);
    FILE* c = std::fopen(certPath.c_str(), "w");
    FILE* k = std::fopen(keyPath.c_str(), "w");
    ASSERT_TRUE(c && k);
    PEM_write_X509(c, cert.get());
    // Without a cipher the key is written unencrypted, so the server can load it with no
    // passphrase.
    PEM_write_PrivateKey(k, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(c);
    std::fclose(k);
}

class HttpsVerificationTest : public testing_support::EngineTest {};

TEST_F(HttpsVerificationTest, UntrustedCertificateIsAConnectionError) {
    // The process id keeps test runs going on at the same time out of each other's files.
    auto dir = std::filesystem::temp_directory_path() / ("tarnwick-tls-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string certPath = (dir / "cert.pem").string(), keyPath = (dir / "key.pem").string();
    WriteSelfSigned(certPath, keyPath);

    // Written by the server's threads and read only after the server has stopped and its thread is
    // joined.
    int asked = 0;
    {
        httplib::SSLServer server(certPath.c_str(), keyPath.c_str());
        ASSERT_TRUE(server.is_valid());
        server.Get("/", [&](const httplib::Request&, httplib::Response& res) {
            ++asked;
            res.set_content("secret", "text/plain");
        });
        // Binding here makes the port known before the thread starts; listening blocks and so gets
        // a thread of its own.
        int port = server.bind_to_any_port("127.0.0.1");
        std::thread t([&] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

        auto op = eng::HttpClient::Of(E()).Get("https://127.0.0.1:" + std::to_string(port) + "/", 5.0f);
        ASSERT_TRUE(testing_support::RunUntil(E(), [&] { return op->isDone(); }));
        EXPECT_EQ(op->response().result, eng::HttpResult::ConnectionError);
        EXPECT_EQ(op->response().body, "");
        // Makes the listening call return; without it the join would wait forever.
        server.stop();
        t.join();
    }
    EXPECT_EQ(asked, 0) << "the request went through to an unverified peer";
    std::filesystem::remove_all(dir);
}

}  // namespace
