/*
 * Decides whether a certificate may be added to the current user's trusted roots, and adds it
 * after the user agrees. ShowCertificateTrustDialog builds the chain and settles the promise at
 * once when the chain is already trusted or has a fault that consent cannot cure. Otherwise it
 * asks in a message box and hands the promise and copies of the certificate's bytes to
 * OnTrustAnswered, which adds the certificate and settles the promise.
 */
#include "src/platform_win/certificate_trust.h"

#include <ctime>

#include "engine/base/string_printf.h"
#include "engine/net/cert_database.h"
#include "src/bindings/script_promise.h"
#include "src/platform_win/message_box.h"
#include "winsys/crypt/certificate_store.h"

namespace brindlex {

namespace {

// These are positions in the question's button list, so they must change together with the order
// given there.
constexpr int32_t kTrustButton = 0;
constexpr int32_t kCancelButton = 1;

// Whole seconds in UTC, independent of the local time zone: 86400 gives "1970-01-02 00:00:00 UTC",
// 23 characters, well within the buffer.
std::string UtcDate(base::Time time) {
  const time_t seconds = static_cast<time_t>(time.InSecondsFSinceUnixEpoch());
  std::tm parts;
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

std::string Fingerprint(const net::Sha256Digest& digest) {
  std::string text;
  // The colon goes before each byte but the first, so the bytes 0x0A and 0xFF give "0A:FF".
  for (size_t i = 0; i < digest.size(); ++i)
    text += base::StringPrintf(i ? ":%02X" : "%02X", digest[i]);
  return text;
}

// Makes copies, because the answer arrives after ShowCertificateTrustDialog has returned and the
// caller's certificate may be gone by then.
std::vector<std::string> IntermediateDers(const net::X509Certificate& certificate) {
  std::vector<std::string> ders;
  for (const net::CertificateBufferRef& buffer : certificate.intermediate_buffers())
    ders.emplace_back(buffer->der());
  return ders;
}

// The chain's trust error bits; CERT_TRUST_IS_PARTIAL_CHAIN when no chain could be built.
winsys::DWORD ChainErrorStatus(winsys::PCCERT_CONTEXT context) {
  winsys::CERT_CHAIN_PARA parameters;
  parameters.size = winsys::kCertChainParaSize;
  winsys::PCCERT_CHAIN_CONTEXT chain = nullptr;
  if (!winsys::CertGetCertificateChain(nullptr, context, nullptr, nullptr, &parameters, 0, nullptr,
                                       &chain)) {
    return winsys::CERT_TRUST_IS_PARTIAL_CHAIN;
  }
  // Read before the chain is freed, since the status lives inside it.
  const winsys::DWORD status = chain->error_status;
  winsys::CertFreeCertificateChain(chain);
  return status;
}

bool AddToTrustedRoots(winsys::PCCERT_CONTEXT context) {
  winsys::HCERTSTORE store =
      winsys::CertOpenStore(winsys::CERT_STORE_PROV_SYSTEM, 0, nullptr,
                            winsys::CERT_SYSTEM_STORE_CURRENT_USER, winsys::kRootStoreName);
  if (!store)
    return false;
  // Replacing an existing entry means that adding the same certificate twice leaves one copy and
  // still counts as success.
  const bool added = winsys::CertAddCertificateContextToStore(
      store, context, winsys::CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  winsys::CertCloseStore(store, winsys::CERT_CLOSE_STORE_FORCE_FLAG);
  // Verification results kept from before the change may now be wrong.
  if (added)
    net::CertDatabase::GetInstance()->NotifyObserversTrustStoreChanged();
  return added;
}

void OnTrustAnswered(ScriptPromise promise,
                     std::string der,
                     std::vector<std::string> intermediates,
                     int32_t button,
                     bool) {
  // Anything but the trust button counts as a refusal, including the cancel id reported when the
  // dialog is dismissed.
  if (button != kTrustButton) {
    promise.RejectWithMessage(kCertificateTrustRefusedError);
    return;
  }
  // The context used for the chain check was freed before the question was shown, so a new one is
  // made from the copied bytes.
  winsys::PCCERT_CONTEXT context =
      winsys::CertCreateCertificateContextWithChain(der, intermediates);
  const bool added = context && AddToTrustedRoots(context);
  winsys::CertFreeCertificateContext(context);
  if (added)
    promise.Resolve();
  else
    promise.RejectWithMessage(kCertificateStoreError);
}

}  // namespace

std::string CertificateDetailsText(const net::X509Certificate& certificate) {
  return "Subject: " + certificate.subject().GetDisplayName() +
         "\nIssuer: " + certificate.issuer().GetDisplayName() +
         "\nValid from: " + UtcDate(certificate.valid_start()) +
         "\nValid until: " + UtcDate(certificate.valid_expiry()) +
         "\nSHA-256: " + Fingerprint(certificate.CalculateFingerprint256());
}

v8::Local<v8::Promise> ShowCertificateTrustDialog(v8::Isolate* isolate,
                                                  HostWindow* parent,
                                                  const net::X509Certificate& certificate,
                                                  std::string_view message) {
  ScriptPromise promise(isolate);
  // Taken before the promise is moved into the callback, because the handle is returned on every
  // path.
  v8::Local<v8::Promise> handle = promise.GetHandle();

  const std::string der(certificate.der());
  std::vector<std::string> intermediates = IntermediateDers(certificate);
  winsys::PCCERT_CONTEXT context =
      winsys::CertCreateCertificateContextWithChain(der, intermediates);
  // A certificate that yields no context gets the partial-chain status, and so ends in the
  // rejection below without a question.
  const winsys::DWORD status =
      context ? ChainErrorStatus(context) : winsys::CERT_TRUST_IS_PARTIAL_CHAIN;
  winsys::CertFreeCertificateContext(context);

  if (status == winsys::CERT_TRUST_NO_ERROR) {
    promise.Resolve();
    return handle;
  }
  // Only a sound chain whose one fault is its untrusted root may be trusted: never a certificate
  // whose signature does not verify, an expired one, or one whose issuer is missing.
  if (status != winsys::CERT_TRUST_IS_UNTRUSTED_ROOT) {
    promise.RejectWithMessage(kCertificateNotTrustableError);
    return handle;
  }

  MessageBoxSettings question;
  question.parent_window = parent;
  question.type = 2;
  question.title = std::string(kCertificateTrustTitle);
  question.message =
      message.empty() ? std::string(kDefaultCertificateTrustMessage) : std::string(message);
  question.detail = CertificateDetailsText(certificate);
  question.buttons = {std::string(kTrustButtonLabel), "Cancel"};
  // Cancel is both the default and the dismissal answer, so pressing Enter or closing the box does
  // not grant trust.
  question.default_id = kCancelButton;
  question.cancel_id = kCancelButton;
  // The callback owns the promise from here on and settles it when the answer comes.
  ShowMessageBoxAsync(question, base::BindOnce(&OnTrustAnswered, std::move(promise), der,
                                               std::move(intermediates)));
  return handle;
}

}  // namespace brindlex
