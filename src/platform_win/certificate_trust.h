// Certificate trust: the dialog API's request to trust a certificate that a page or a request
// presented, whose chain ends in a root that nobody trusts yet.
//
// The user is asked first: a message box with the application's text and the certificate's
// details (subject, issuer, validity, SHA-256 fingerprint), with kTrustButtonLabel and "Cancel".
// Only when the user agrees is the certificate added to the current user's trusted roots. The
// promise resolves once the certificate is trusted (at once when its chain is already trusted),
// and rejects when the user refuses, when the certificate cannot be trusted (its chain has any
// other fault than an untrusted root: a bad signature, an expired certificate, a missing issuer),
// or when the store cannot take it.
//
// Threading: main thread; the question runs on a dialog thread of its own.
#ifndef SRC_PLATFORM_WIN_CERTIFICATE_TRUST_H_
#define SRC_PLATFORM_WIN_CERTIFICATE_TRUST_H_

#include <v8.h>

#include <string>
#include <string_view>

#include "engine/net/x509_certificate.h"

namespace brindlex {

class HostWindow;

inline constexpr std::string_view kTrustButtonLabel = "Trust";
inline constexpr std::string_view kCertificateTrustTitle = "Trust this certificate?";
inline constexpr std::string_view kDefaultCertificateTrustMessage =
    "Do you want to trust this certificate from now on?";
inline constexpr std::string_view kCertificateTrustRefusedError =
    "The user did not trust the certificate";
inline constexpr std::string_view kCertificateNotTrustableError =
    "The certificate cannot be trusted: its chain has faults other than an untrusted root";
inline constexpr std::string_view kCertificateStoreError =
    "The certificate could not be added to the trusted roots";

// `message` empty: kDefaultCertificateTrustMessage. `parent` owns the question (may be null).
v8::Local<v8::Promise> ShowCertificateTrustDialog(v8::Isolate* isolate,
                                                  HostWindow* parent,
                                                  const net::X509Certificate& certificate,
                                                  std::string_view message);

// The details the question shows, one a line.
std::string CertificateDetailsText(const net::X509Certificate& certificate);

}  // namespace brindlex

#endif  // SRC_PLATFORM_WIN_CERTIFICATE_TRUST_H_
