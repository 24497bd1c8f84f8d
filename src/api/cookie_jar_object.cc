/*
 * Turns the script's cookie calls into calls on the partition's cookie manager, and cookie changes
 * into script events. Each script method makes its promise, does its cookie work synchronously on
 * the calling thread, and leaves only the settling to PostSettle. Reads and removals pick from the
 * manager's full cookie list here, by URL, name or filter, while a set goes through the engine's
 * sanitiser first. Changes take a separate path: the constructor subscribes EmitChange to the
 * session's notifier. Query results and change events share CookieToScript, so a cookie has the
 * same shape in both.
 */
#include "src/api/cookie_jar_object.h"

#include <cmath>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/callback.h"
#include "engine/base/location.h"
#include "engine/base/task_runner.h"
#include "engine/content/storage_partition.h"
#include "engine/net/cookie_lines.h"
#include "engine/net/cookie_manager.h"
#include "engine/url/url.h"
#include "engine/v8/converter.h"
#include "src/api/session_names.h"
#include "src/bindings/event_emission.h"
#include "src/bindings/event_emitter.h"
#include "src/bindings/isolate_scopes.h"
#include "src/bindings/object_template_builder.h"
#include "src/bindings/script_dictionary.h"
#include "src/bindings/script_event.h"
#include "src/bindings/script_promise.h"
#include "src/browser/cookie_change_notifier.h"
#include "src/browser/session_context.h"

namespace brindlex {
namespace {

// Not cached: the partition's manager is asked for anew on each call, as the partition may make
// it late.
net::CookieManager* CookieManagerOf(SessionContext* session) {
  // Null when the session has no partition. Query, Remove and Flush take that as an empty store
  // and still resolve; Set takes it as a failure and rejects.
  content::StoragePartition* partition = session->GetDefaultStoragePartition();
  return partition ? partition->GetCookieManagerForBrowserProcess() : nullptr;
}

// One table serves both directions, so a listed mode that a query reports can be passed back to a
// set unchanged.
constexpr std::pair<net::CookieSameSite, std::string_view> kSameSiteNames[] = {
    {net::CookieSameSite::kUnspecified, kSameSiteUnspecified},
    {net::CookieSameSite::kNoRestriction, kSameSiteNoRestriction},
    {net::CookieSameSite::kLaxMode, kSameSiteLax},
    {net::CookieSameSite::kStrictMode, kSameSiteStrict},
};

std::string_view SameSiteToName(net::CookieSameSite same_site) {
  for (const auto& [mode, name] : kSameSiteNames) {
    if (mode == same_site)
      return name;
  }
  // A mode without a row in the table gets a separate name instead of passing for the unspecified
  // one.
  return kSameSiteUnknown;
}

// Whole names only, in their own case: a name that is nearly right is an error, not a guess.
std::optional<net::CookieSameSite> SameSiteFromName(std::string_view text) {
  for (const auto& [mode, name] : kSameSiteNames) {
    if (name == text)
      return mode;
  }
  // Makes Set reject before it builds a cookie. A set without a same-site name never comes here
  // and keeps the default of the fields.
  return std::nullopt;
}

// Folds seven engine causes into five script names: an unknown deletion counts as explicit, and an
// expired overwrite as expired. The switch has no default, so a compiler can warn about a new
// cause; the return after it covers values outside the cases.
std::string_view CookieChangeCauseToName(net::CookieChangeCause cause) {
  switch (cause) {
    case net::CookieChangeCause::kInserted:
      return kCookieCauseInserted;
    case net::CookieChangeCause::kExplicit:
    case net::CookieChangeCause::kUnknownDeletion:
      return kCookieCauseExplicit;
    case net::CookieChangeCause::kOverwrite:
      return kCookieCauseOverwrite;
    case net::CookieChangeCause::kExpired:
    case net::CookieChangeCause::kExpiredOverwrite:
      return kCookieCauseExpired;
    case net::CookieChangeCause::kEvicted:
      return kCookieCauseEvicted;
  }
  return kCookieCauseExplicit;
}

// CookieInclusionMessage: the message of the first reason present, in a fixed order.
std::string_view CookieInclusionMessage(const net::CookieInclusionStatus& status) {
  using Reason = net::CookieExclusionReason;
  // The order is the priority: a status with both a domain mismatch and an invalid prefix gives
  // the domain message, as that row comes first.
  constexpr std::pair<Reason, std::string_view> kMessages[] = {
      {Reason::kSecureOnly, kCookieSecureOnlyError},
      {Reason::kDomainMismatch, kCookieDomainMismatchError},
      {Reason::kFailureToStore, kCookieFailureToStoreError},
      {Reason::kInvalidUrl, kCookieInvalidUrlError},
      {Reason::kDisallowedCharacter, kCookieDisallowedCharacterError},
      {Reason::kInvalidPrefix, kCookieInvalidPrefixError},
  };
  for (const auto& [reason, message] : kMessages) {
    if (status.HasReason(reason))
      return message;
  }
  // Reached when the status holds none of the listed reasons.
  return kCookieSetFailedError;
}

// A leading dot marks a cookie that subdomains share: ".a.example" gives false, while "a.example"
// and an empty domain give true.
bool IsHostOnly(const net::CanonicalCookie& cookie) {
  return cookie.domain.empty() || cookie.domain.front() != '.';
}

// Both callers open a handle scope and enter a context before they call this.
v8::Local<v8::Object> CookieToScript(v8::Isolate* isolate, const net::CanonicalCookie& cookie) {
  ScriptDictionary dictionary = ScriptDictionary::CreateEmpty(isolate);
  dictionary.Set(kCookieNameKey, cookie.name);
  dictionary.Set(kCookieValueKey, cookie.value);
  dictionary.Set(kCookieDomainKey, cookie.domain);
  dictionary.Set(kCookieHostOnlyKey, IsHostOnly(cookie));
  dictionary.Set(kCookiePathKey, cookie.path);
  dictionary.Set(kCookieSecureKey, cookie.secure);
  dictionary.Set(kCookieHttpOnlyKey, cookie.http_only);
  dictionary.Set(kCookieSessionKey, !cookie.IsPersistent());
  // A session cookie gets no expiration key at all, since a 0 there would read as a real date, the
  // epoch.
  if (cookie.IsPersistent())
    dictionary.Set(kCookieExpirationDateKey, cookie.expiry_time.InSecondsFSinceUnixEpoch());
  dictionary.Set(kCookieSameSiteKey, std::string(SameSiteToName(cookie.same_site)));
  return dictionary.GetHandle();
}

// CookieDomainMatches: the filter's domain and every domain under it, on a '.' boundary.
bool CookieDomainMatches(std::string filter, std::string_view cookie_domain) {
  // Both sides get exactly one leading dot, so that only whole labels can match. With the filter
  // "a.example", a cookie of "b.a.example" starts as ".b.a.example", is cut to ".a.example" and
  // matches; "xa.example" goes from ".xa.example" to ".example", now shorter than the filter, and
  // fails.
  if (filter.empty() || filter.front() != '.')
    filter.insert(0, ".");
  if (!cookie_domain.empty() && cookie_domain.front() == '.')
    cookie_domain.remove_prefix(1);
  std::string candidate = "." + std::string(cookie_domain);
  while (candidate.size() >= filter.size()) {
    if (candidate == filter)
      return true;
    // The search starts at 1 to pass over the candidate's own leading dot; from 0 it would find
    // that dot, erase nothing and loop forever.
    const size_t next_dot = candidate.find('.', 1);
    if (next_dot == std::string::npos)
      return false;
    candidate.erase(0, next_dot);
  }
  return false;
}

// The criteria of a query's filter that are present with the right type.
struct CookieFilter {
  // The filter's URL is not read here: Query applies it separately, before these criteria.
  explicit CookieFilter(const ScriptDictionary& filter) {
    ReadCriterion(filter, kCookieNameKey, &name);
    ReadCriterion(filter, kCookiePathKey, &path);
    ReadCriterion(filter, kCookieDomainKey, &domain);
    ReadCriterion(filter, kCookieSecureKey, &secure);
    ReadCriterion(filter, kCookieSessionKey, &session);
    ReadCriterion(filter, kCookieHttpOnlyKey, &http_only);
  }

  // A key of another type is no criterion, not an error.
  template <typename T>
  static void ReadCriterion(const ScriptDictionary& filter,
                            std::string_view key,
                            std::optional<T>* out) {
    // Read only after Get succeeds; for a bool it holds no defined value until then.
    T value;
    if (filter.Get(key, &value))
      *out = std::move(value);
  }

  // The criteria are joined by "and", and an unset one passes everything, so an empty filter
  // object keeps every cookie. The session criterion is compared with the negated persistence:
  // true keeps the cookies that are not persistent.
  bool Passes(const net::CanonicalCookie& cookie) const {
    return (!name || *name == cookie.name) && (!path || *path == cookie.path) &&
           (!domain || CookieDomainMatches(*domain, cookie.domain)) &&
           (!secure || *secure == cookie.secure) &&
           (!session || *session == !cookie.IsPersistent()) &&
           (!http_only || *http_only == cookie.http_only);
  }

  // Unset differs from false: a secure criterion of false keeps only the cookies that are not
  // secure, while an unset one keeps both kinds.
  std::optional<std::string> name;
  std::optional<std::string> path;
  std::optional<std::string> domain;
  std::optional<bool> secure;
  std::optional<bool> session;
  std::optional<bool> http_only;
};

// A time given to a set in seconds since the Unix epoch: absent, of another type or not a number
// is no time; 0 is the epoch itself.
base::Time TimeFromDetails(const ScriptDictionary& details, std::string_view key) {
  // NaN is a number in JavaScript, so the type check alone would let it through; the getTime() of
  // an invalid Date gives one, for example.
  double seconds = 0;
  if (!details.Get(key, &seconds) || std::isnan(seconds))
    return base::Time();
  return base::Time::FromSecondsSinceUnixEpoch(seconds);
}

// The fallback stands in both for an absent key and for one that Get cannot convert to T, so a
// badly typed field is not reported to the script.
template <typename T>
T ReadOr(const ScriptDictionary& details, std::string_view key, T fallback) {
  T value;
  return details.Get(key, &value) ? value : fallback;
}

// Settles in a later task, never inside the call that made the promise, as an engine that answers
// from another thread would.
void PostSettle(ScriptPromise promise, base::OnceCallback<void(ScriptPromise&)> settle) {
  // The task owns the promise and the callback, so nothing in it may point into the frame of the
  // call that posted it.
  base::SingleThreadTaskRunner::GetCurrentDefault()->PostTask(
      FROM_HERE, base::BindOnce(
                     [](ScriptPromise promise, base::OnceCallback<void(ScriptPromise&)> settle) {
                       if (promise.IsEmpty())
                         return;
                       // The task runs from the message loop, not from a script call, so the
                       // isolate's lock is taken here. A callback that creates handles opens its
                       // own handle scope, as Query's does.
                       ScopedIsolateLock lock(promise.isolate());
                       std::move(settle).Run(promise);
                     },
                     std::move(promise), std::move(settle)));
}

// Resolves without a value; the success path of Remove, Set and Flush.
void PostResolve(ScriptPromise promise) {
  PostSettle(std::move(promise), base::BindOnce([](ScriptPromise& settled) { settled.Resolve(); }));
}

// The message is taken by value and moved into the task, which runs after the caller's string is
// gone.
void PostReject(ScriptPromise promise, std::string message) {
  PostSettle(std::move(promise),
             base::BindOnce([](std::string message,
                               ScriptPromise& settled) { settled.RejectWithMessage(message); },
                            std::move(message)));
}

}  // namespace

// static
v8::Local<v8::Object> ScriptCookieJar::Create(v8::Isolate* isolate, SessionContext* session) {
  // The emitter's template is the parent: it gives the object the listener methods through which
  // scripts receive EmitChange's events.
  v8::Local<v8::FunctionTemplate> class_template =
      GetOrCreateClassTemplate(isolate, &kWrapperInfo, /*constructor=*/nullptr, &BuildClassTemplate,
                               GetEmitterObjectTemplate(isolate));
  auto* jar = new ScriptCookieJar(session);
  v8::Local<v8::Object> wrapper;
  // Nothing owns the jar until it has a wrapper, so a failure here must delete it, which also
  // drops the subscription made in its constructor.
  if (!jar->CreateWrapper(isolate, class_template).ToLocal(&wrapper)) {
    delete jar;
    return {};
  }
  return wrapper;
}

// The listener holds a plain pointer to this object, so it must not outlive it: the subscription
// is a member and ends with the jar. Without a notifier the methods still work, but no change
// events are emitted.
ScriptCookieJar::ScriptCookieJar(SessionContext* session) : session_(session) {
  if (CookieChangeNotifier* notifier = session_->GetCookieChangeNotifier()) {
    change_subscription_ =
        notifier->CookieChangeListenerAdd(base::BindRepeating(&ScriptCookieJar::EmitChange, this));
  }
}

ScriptCookieJar::~ScriptCookieJar() = default;

// static
void ScriptCookieJar::BuildClassTemplate(v8::Isolate* isolate,
                                         v8::Local<v8::FunctionTemplate> class_template) {
  ScriptObjectTemplateBuilder(isolate, class_template->PrototypeTemplate(), kCookieJarTypeName)
      .SetMethod(kCookiesGetMethod, &ScriptCookieJar::Query)
      .SetMethod(kCookiesRemoveMethod, &ScriptCookieJar::Remove)
      .SetMethod(kCookiesSetMethod, &ScriptCookieJar::Set)
      .SetMethod(kCookiesFlushMethod, &ScriptCookieJar::Flush);
}

// Narrows a copy of all cookies in two passes, first by URL and then by the other criteria, so a
// cookie must satisfy both.
v8::Local<v8::Value> ScriptCookieJar::Query(v8::Isolate* isolate, v8::Local<v8::Object> filter) {
  ScriptPromise promise(isolate);
  // Taken before the promise is moved into the task, as the moved-from promise could no longer
  // give it.
  v8::Local<v8::Value> handle = promise.GetHandle();
  const ScriptDictionary filter_dictionary(isolate, filter);
  std::string url_text;
  // The result is ignored on purpose: a missing URL leaves the text empty, and an empty text means
  // no restriction by URL.
  filter_dictionary.Get(kCookieUrlKey, &url_text);
  std::vector<net::CanonicalCookie> cookies;
  if (net::CookieManager* manager = CookieManagerOf(session_))
    cookies = manager->GetAllCookies();
  if (!url_text.empty()) {
    // Every cookie the URL would be sent, HttpOnly ones and those of any same-site mode too.
    const url::Url url(url_text);
    // One time for the whole pass, so that every cookie's expiry is judged at the same moment.
    const base::Time now = base::Time::Now();
    std::erase_if(cookies, [&](const net::CanonicalCookie& cookie) {
      // A text that is not a valid URL removes every cookie, so the script gets an empty list
      // rather than a rejection.
      return !url.is_valid() ||
             !net::IsCookieSentTo(cookie, url, now, net::SameSiteContext::kStrict);
    });
  }
  const CookieFilter criteria(filter_dictionary);
  std::erase_if(cookies,
                [&](const net::CanonicalCookie& cookie) { return !criteria.Passes(cookie); });
  // The list is fixed now and converted later: a cookie changed between this call and the task
  // shows its old state.
  PostSettle(std::move(promise),
             base::BindOnce(
                 [](std::vector<net::CanonicalCookie> cookies, ScriptPromise& settled) {
                   v8::Isolate* isolate = settled.isolate();
                   v8::HandleScope handle_scope(isolate);
                   v8::Context::Scope context_scope(settled.GetContext());
                   v8::Local<v8::Array> list = v8::Array::New(isolate);
                   for (uint32_t index = 0; index < cookies.size(); ++index) {
                     // Defines the element directly on the new array, so setters that a script put
                     // on Array.prototype do not run.
                     list->CreateDataProperty(settled.GetContext(), index,
                                              CookieToScript(isolate, cookies[index]))
                         .Check();
                   }
                   settled.Resolve(list);
                 },
                 std::move(cookies)));
  return handle;
}

v8::Local<v8::Value> ScriptCookieJar::Remove(v8::Isolate* isolate,
                                             const std::string& url_text,
                                             const std::string& name) {
  ScriptPromise promise(isolate);
  v8::Local<v8::Value> handle = promise.GetHandle();
  // CookieRemovalFilter: the cookies of that name that the URL would be sent.
  const url::Url url(url_text);
  net::CookieManager* manager = CookieManagerOf(session_);
  // With an invalid URL or no manager nothing is removed, and the promise still resolves. One call
  // can delete several cookies: an "id" on path "/" and another on "/app" both go for a URL under
  // "/app".
  if (manager && url.is_valid()) {
    const base::Time now = base::Time::Now();
    for (const net::CanonicalCookie& cookie : manager->GetAllCookies()) {
      if (cookie.name == name &&
          net::IsCookieSentTo(cookie, url, now, net::SameSiteContext::kStrict)) {
        manager->DeleteCanonicalCookie(cookie);
      }
    }
  }
  PostResolve(std::move(promise));
  return handle;
}

v8::Local<v8::Value> ScriptCookieJar::Set(v8::Isolate* isolate, v8::Local<v8::Object> details) {
  ScriptPromise promise(isolate);
  v8::Local<v8::Value> handle = promise.GetHandle();
  const ScriptDictionary dictionary(isolate, details);
  std::string url_text;
  // The URL is the only field required here. An empty string passes this check and is left for the
  // sanitiser to judge.
  if (!dictionary.Get(kCookieUrlKey, &url_text)) {
    PostReject(std::move(promise), std::string(kCookieMissingUrlError));
    return handle;
  }
  net::SanitizedCookieFields fields;
  fields.name = ReadOr<std::string>(dictionary, kCookieNameKey, "");
  fields.value = ReadOr<std::string>(dictionary, kCookieValueKey, "");
  fields.domain = ReadOr<std::string>(dictionary, kCookieDomainKey, "");
  fields.path = ReadOr<std::string>(dictionary, kCookiePathKey, "");
  fields.http_only = ReadOr(dictionary, kCookieHttpOnlyKey, false);
  std::string same_site_name;
  // A same-site value that is not a string is skipped like an absent one; a string outside the
  // table rejects the set.
  if (dictionary.Get(kCookieSameSiteKey, &same_site_name)) {
    std::optional<net::CookieSameSite> same_site = SameSiteFromName(same_site_name);
    if (!same_site) {
      PostReject(std::move(promise), std::string(kCookieSameSitePrefix) + same_site_name +
                                         std::string(kCookieSameSiteSuffix));
      return handle;
    }
    fields.same_site = *same_site;
  }
  // Must follow the same-site step, as its default depends on it: a set with no restriction and no
  // secure key gives a secure cookie, while an explicit false is kept.
  fields.secure =
      ReadOr(dictionary, kCookieSecureKey, fields.same_site == net::CookieSameSite::kNoRestriction);
  fields.creation_time = TimeFromDetails(dictionary, kCookieCreationDateKey);
  fields.expiry_time = TimeFromDetails(dictionary, kCookieExpirationDateKey);
  fields.last_access_time = TimeFromDetails(dictionary, kCookieLastAccessDateKey);

  net::CookieInclusionStatus status;
  std::optional<net::CanonicalCookie> cookie =
      net::CreateSanitizedCookie(url::Url(url_text), fields, base::Time::Now(), &status);
  if (!cookie) {
    // The sanitiser may return no cookie and give no reason. Adding one selects the
    // failure-to-store message instead of the general one.
    if (status.IsInclude())
      status.Add(net::CookieExclusionReason::kFailureToStore);
    PostReject(std::move(promise), std::string(CookieInclusionMessage(status)));
    return handle;
  }
  // Asked for only after the cookie is built, so a malformed cookie gets its specific reason even
  // when there is no manager.
  net::CookieManager* manager = CookieManagerOf(session_);
  if (!manager || !manager->SetCanonicalCookie(std::move(*cookie))) {
    PostReject(std::move(promise), std::string(kCookieSetFailedError));
    return handle;
  }
  PostResolve(std::move(promise));
  return handle;
}

v8::Local<v8::Value> ScriptCookieJar::Flush(v8::Isolate* isolate) {
  ScriptPromise promise(isolate);
  v8::Local<v8::Value> handle = promise.GetHandle();
  // No completion callback is passed: the resolve is posted once FlushCookieStore has returned.
  if (net::CookieManager* manager = CookieManagerOf(session_))
    manager->FlushCookieStore();
  PostResolve(std::move(promise));
  return handle;
}

void ScriptCookieJar::EmitChange(const net::CookieChangeInfo& change) {
  // The subscription begins in the constructor, before CreateWrapper, so a change can find no
  // isolate or wrapper yet; it is then dropped.
  v8::Isolate* isolate = this->isolate();
  if (!isolate)
    return;
  ScopedIsolateLock lock(isolate);
  v8::HandleScope handle_scope(isolate);
  v8::Local<v8::Object> wrapper = GetWrapper();
  v8::Local<v8::Context> context;
  // A change need not come from a script call, so the context to enter is the one the wrapper was
  // created in.
  if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context))
    return;
  v8::Context::Scope context_scope(context);
  ScriptEvent event = CreateScriptEvent(isolate);
  if (event.IsEmpty())
    return;
  // The last argument tells whether a cookie went away. It is true for every cause but an
  // insertion, so an overwrite also reports the old cookie as removed.
  EmitEventWithArguments(
      isolate, wrapper, kCookieChangedEvent, event.wrapper,
      {CookieToScript(isolate, change.cookie),
       v8_helpers::StringToV8(isolate, CookieChangeCauseToName(change.cause)),
       v8::Boolean::New(isolate, change.cause != net::CookieChangeCause::kInserted)});
}

}  // namespace brindlex
