// The names scripts see of sessions and their cookies: the session module's exports, the session's
// methods, properties and events, the cookie object's methods, keys and event, and every message
// of theirs (docs/api/sessions.md lists them). No engine types here, so that tests can read them.
//
// Threading: constant data.
#ifndef SRC_API_SESSION_NAMES_H_
#define SRC_API_SESSION_NAMES_H_

#include <string_view>

namespace brindlex {

// The session module's exports.
inline constexpr std::string_view kFromPartitionFunction = "fromPartition";
// Being inline, the constant is one object across every source file that includes this header, not
// a copy in each of them.
inline constexpr std::string_view kFromPathFunction = "fromPath";
// The default session, the same object on every read (made on the first).
inline constexpr std::string_view kDefaultSessionExport = "defaultSession";
// The lengths are checked at compile time: a letter lost or added stops the build, but a change of
// equal length, such as "fromPath" to "formPath", passes. Whoever renames a string must change its
// number here as well.
static_assert(kFromPartitionFunction.size() == 13 && kFromPathFunction.size() == 8);

// Emitted on the application object, once per session, with the session's object.
inline constexpr std::string_view kSessionCreatedEvent = "session-created";
// The hyphen counts: 7 letters, 1 hyphen and 7 letters make 15.
static_assert(kSessionCreatedEvent.size() == 15);

// The session's methods and properties.
inline constexpr std::string_view kClearStorageDataMethod = "clearStorageData";
inline constexpr std::string_view kFlushStorageDataMethod = "flushStorageData";
inline constexpr std::string_view kSetDownloadPathMethod = "setDownloadPath";
inline constexpr std::string_view kIsPersistentMethod = "isPersistent";
inline constexpr std::string_view kSetUserAgentMethod = "setUserAgent";
inline constexpr std::string_view kGetUserAgentMethod = "getUserAgent";
inline constexpr std::string_view kGetStoragePathMethod = "getStoragePath";
inline constexpr std::string_view kCookiesProperty = "cookies";
// The property has no "get" in front, so it and the getStoragePath method can sit on one object
// without one hiding the other.
inline constexpr std::string_view kStoragePathProperty = "storagePath";

// The session's proxy and host members.
inline constexpr std::string_view kSetProxyMethod = "setProxy";
inline constexpr std::string_view kResolveProxyMethod = "resolveProxy";
inline constexpr std::string_view kForceReloadProxyConfigMethod = "forceReloadProxyConfig";
inline constexpr std::string_view kResolveHostMethod = "resolveHost";
// resolveHost()'s answer: {endpoints: [{address, family}]}.
inline constexpr std::string_view kResolvedEndpointsKey = "endpoints";
inline constexpr std::string_view kResolvedAddressKey = "address";
// Its value is one of the two names that follow. SettleResolvedHost() writes "ipv6" for an entry
// the resolver marked AF_INET6 and "ipv4" for any other.
inline constexpr std::string_view kResolvedFamilyKey = "family";
inline constexpr std::string_view kResolvedFamilyIpv4 = "ipv4";
inline constexpr std::string_view kResolvedFamilyIpv6 = "ipv6";
static_assert(kResolvedEndpointsKey.size() == 9);
// SessionSetProxy() puts the config's parse error straight after this text, so the closing colon
// and space belong to it. A rejection that comes from reading the arguments goes out without the
// prefix.
inline constexpr std::string_view kSetSessionProxyErrorPrefix = "Failed to set proxy: ";
// SessionResolveProxy() rejects its promise with this when the session has no loader factory
// chain, or has one whose network context is null. It does not throw.
inline constexpr std::string_view kNoSessionNetworkContextError =
    "Failed to resolve proxy: the session has no network context.";
// SessionResolveHost() throws this as a TypeError before it makes a promise. The test behind it is
// wider than the text: an empty host, one over 253 bytes, or one with a character outside ASCII
// letters, digits, '-', '.', '_' and ':' fails. So "::1" passes, while "[::1]" and "a/b" do not.
inline constexpr std::string_view kResolveHostError =
    "host must be a host name or an address, without spaces, slashes or NUL";

// The session's network emulation and its options.
inline constexpr std::string_view kEnableNetworkEmulationMethod = "enableNetworkEmulation";
// This one takes no options: it hands the network a default-made set of conditions, which replaces
// the set that enableNetworkEmulation() gave.
inline constexpr std::string_view kDisableNetworkEmulationMethod = "disableNetworkEmulation";
// Each enableNetworkEmulation() call starts from fresh conditions, so a key left out falls back to
// the default and not to the value of an earlier call.
inline constexpr std::string_view kEmulationOfflineKey = "offline";
// Counted in milliseconds and turned into microseconds, so 250 becomes 250000. A value that is
// zero, negative, NaN or infinite is passed over, and the conditions keep their default latency.
inline constexpr std::string_view kEmulationLatencyKey = "latency";
static_assert(kEmulationOfflineKey.size() == 7 && kEmulationLatencyKey.size() == 7);

// The session's download members and event: emitted with the download item and its page's
// contents (null for none); preventing it cancels the download.
inline constexpr std::string_view kWillDownloadEvent = "will-download";
// Scripts see URL in capitals although the constant's own name writes Url. Property names are
// case-sensitive, so "downloadUrl" would find nothing.
inline constexpr std::string_view kDownloadUrlMethod = "downloadURL";
inline constexpr std::string_view kCreateInterruptedDownloadMethod = "createInterruptedDownload";
static_assert(kWillDownloadEvent.size() == 13);

// The key of downloadURL()'s options under which its request headers are.
inline constexpr std::string_view kDownloadHeadersKey = "headers";
static_assert(kDownloadHeadersKey.size() == 7);

// The keys of createInterruptedDownload()'s options.
inline constexpr std::string_view kInterruptedPathKey = "path";
// One of the three keys that kInterruptedMissingError asks for, with path and length. A change of
// the key's spelling has to be made in that message too, since the message repeats it as plain
// text.
inline constexpr std::string_view kInterruptedUrlChainKey = "urlChain";
inline constexpr std::string_view kInterruptedMimeTypeKey = "mimeType";
inline constexpr std::string_view kInterruptedOffsetKey = "offset";
inline constexpr std::string_view kInterruptedLengthKey = "length";
inline constexpr std::string_view kInterruptedLastModifiedKey = "lastModified";
// The capital T matters here, as it does in the item's getETag method: "etag" is a different
// property to a script.
inline constexpr std::string_view kInterruptedETagKey = "eTag";
inline constexpr std::string_view kInterruptedStartTimeKey = "startTime";
// All eight keys are measured. A misspelt option key raises no error in script, because a property
// that is not there simply reads as undefined, so the build is the better place to notice a slip.
static_assert(kInterruptedPathKey.size() == 4 && kInterruptedUrlChainKey.size() == 8 &&
              kInterruptedMimeTypeKey.size() == 8 && kInterruptedOffsetKey.size() == 6 &&
              kInterruptedLengthKey.size() == 6 && kInterruptedLastModifiedKey.size() == 12 &&
              kInterruptedETagKey.size() == 4 && kInterruptedStartTimeKey.size() == 9);

// The failures of the download members.
inline constexpr std::string_view kDownloadHeadersError =
    "headers must map header names to text values.";
inline constexpr std::string_view kDownloadUrlError = "url must be a valid URL";
// The text names only path, urlChain and length. The other five keys, mimeType, offset,
// lastModified, eTag and startTime, are not asked for by it.
inline constexpr std::string_view kInterruptedMissingError =
    "path, urlChain and length must be given";
// By this wording the bound is strict: for a length of 100 an offset of 99 is the last one
// allowed, and a length of 0 leaves no offset from 0 up that fits.
inline constexpr std::string_view kInterruptedOffsetError = "offset must be less than length";
// The 45 includes the closing full stop. Some messages here end in one and others do not, and
// scripts or tests that compare whole texts notice the difference.
static_assert(kDownloadHeadersError.size() == 45);

// The download item's members, its events and their state names.
inline constexpr std::string_view kDownloadPauseMethod = "pause";
inline constexpr std::string_view kDownloadIsPausedMethod = "isPaused";
inline constexpr std::string_view kDownloadResumeMethod = "resume";
inline constexpr std::string_view kDownloadCanResumeMethod = "canResume";
inline constexpr std::string_view kDownloadCancelMethod = "cancel";
inline constexpr std::string_view kDownloadGetReceivedBytesMethod = "getReceivedBytes";
inline constexpr std::string_view kDownloadGetTotalBytesMethod = "getTotalBytes";
inline constexpr std::string_view kDownloadGetMimeTypeMethod = "getMimeType";
inline constexpr std::string_view kDownloadHasUserGestureMethod = "hasUserGesture";
inline constexpr std::string_view kDownloadGetFilenameMethod = "getFilename";
inline constexpr std::string_view kDownloadGetContentDispositionMethod = "getContentDisposition";
inline constexpr std::string_view kDownloadGetUrlMethod = "getURL";
inline constexpr std::string_view kDownloadGetUrlChainMethod = "getURLChain";
inline constexpr std::string_view kDownloadGetStateMethod = "getState";
inline constexpr std::string_view kDownloadIsDoneMethod = "isDone";
inline constexpr std::string_view kDownloadSetSavePathMethod = "setSavePath";
inline constexpr std::string_view kDownloadGetSavePathMethod = "getSavePath";
// The property stands beside setSavePath and getSavePath under a third name, so a rename of the
// save path has three strings to change.
inline constexpr std::string_view kDownloadSavePathProperty = "savePath";
inline constexpr std::string_view kDownloadSetSaveDialogOptionsMethod = "setSaveDialogOptions";
inline constexpr std::string_view kDownloadGetSaveDialogOptionsMethod = "getSaveDialogOptions";
inline constexpr std::string_view kDownloadGetLastModifiedTimeMethod = "getLastModifiedTime";
inline constexpr std::string_view kDownloadGetETagMethod = "getETag";
inline constexpr std::string_view kDownloadGetStartTimeMethod = "getStartTime";
inline constexpr std::string_view kDownloadUpdatedEvent = "updated";
inline constexpr std::string_view kDownloadDoneEvent = "done";
static_assert(kDownloadUpdatedEvent.size() == 7 && kDownloadDoneEvent.size() == 4);
// The four state names are values that scripts compare, not members. Being paused is not among
// them: the isPaused method tells that separately.
inline constexpr std::string_view kDownloadStateProgressing = "progressing";
inline constexpr std::string_view kDownloadStateCompleted = "completed";
// Spelt with two l's, while the method that cancels is "cancel". A script that compares with
// "canceled" gets no match.
inline constexpr std::string_view kDownloadStateCancelled = "cancelled";
inline constexpr std::string_view kDownloadStateInterrupted = "interrupted";
// The name of a file that nothing names.
inline constexpr std::string_view kDownloadDefaultFileName = "download";
inline constexpr std::string_view kDownloadGoneError = "The download has gone from its session.";
// By this text null and undefined are accepted values beside a path, so code that raises it must
// let both through.
inline constexpr std::string_view kDownloadSavePathError = "path must be a path, null or undefined";
inline constexpr std::string_view kDownloadDialogOptionsError =
    "options must be an object of save dialog options";
// The 39 counts the closing full stop.
static_assert(kDownloadGoneError.size() == 39);

// The options of clearStorageData(): whose data, which storage kinds, which quota kinds.
inline constexpr std::string_view kClearOriginKey = "origin";
inline constexpr std::string_view kClearStoragesKey = "storages";
inline constexpr std::string_view kClearQuotasKey = "quotas";
// These are option keys again, so a slip in one would read as an option not given, and not as an
// error.
static_assert(kClearOriginKey.size() == 6 && kClearStoragesKey.size() == 8 &&
              kClearQuotasKey.size() == 6);

// The failures of the session module and the session's methods.
inline constexpr std::string_view kSessionConstructorError =
    "A Session comes only from its module lookups";
inline constexpr std::string_view kSessionNotReadyError =
    "Session cannot be made before the app is ready";
// A missing path and a relative one have separate texts, so a caller can tell an empty string from
// something like "data/session".
inline constexpr std::string_view kEmptySessionPathError = "The session path is missing";
inline constexpr std::string_view kRelativeSessionPathError = "The session path is not absolute.";
inline constexpr std::string_view kPartitionNameError =
    "partition must not contain a path separator or NUL";
// This text and the one for quotas end in a colon and a space, to be followed by the name that was
// not known. They are prefixes, not whole messages, so a comparison must allow for the tail.
inline constexpr std::string_view kUnknownStorageTypeError =
    "storages must list only known storage types: ";
inline constexpr std::string_view kUnknownQuotaTypeError =
    "quotas must list only known quota types: ";
// CR and LF end a header line in HTTP, so text that holds one cannot travel as a single User-Agent
// value.
inline constexpr std::string_view kUserAgentError = "userAgent must not contain CR, LF or NUL";
inline constexpr std::string_view kDownloadPathError = "path must be an absolute path";
// Two of these texts differ in their ending: the 33 for the relative path counts a full stop,
// while the 27 for the missing path has none to count.
static_assert(kSessionConstructorError.size() == 44 && kSessionNotReadyError.size() == 46 &&
              kEmptySessionPathError.size() == 27 && kRelativeSessionPathError.size() == 33);

// The cookie object's methods and its change event.
inline constexpr std::string_view kCookiesGetMethod = "get";
inline constexpr std::string_view kCookiesRemoveMethod = "remove";
inline constexpr std::string_view kCookiesSetMethod = "set";
// Not the same word as the session's own flushStorageData: this name belongs to the cookie object.
inline constexpr std::string_view kCookiesFlushMethod = "flushStore";
inline constexpr std::string_view kCookieChangedEvent = "changed";
static_assert(kCookieChangedEvent.size() == 7);

// The keys of a cookie, of a query's filter and of the details of a set.
inline constexpr std::string_view kCookieNameKey = "name";
inline constexpr std::string_view kCookieValueKey = "value";
inline constexpr std::string_view kCookieDomainKey = "domain";
inline constexpr std::string_view kCookieHostOnlyKey = "hostOnly";
// The same text as kInterruptedPathKey, kept as a constant of its own so that a change to one
// object's key leaves the other alone.
inline constexpr std::string_view kCookiePathKey = "path";
inline constexpr std::string_view kCookieSecureKey = "secure";
inline constexpr std::string_view kCookieHttpOnlyKey = "httpOnly";
inline constexpr std::string_view kCookieSessionKey = "session";
inline constexpr std::string_view kCookieExpirationDateKey = "expirationDate";
// Its values are the mode names further down, such as "lax", and they are matched with their case.
inline constexpr std::string_view kCookieSameSiteKey = "sameSite";
inline constexpr std::string_view kCookieUrlKey = "url";
inline constexpr std::string_view kCookieSamePartyKey = "sameParty";
inline constexpr std::string_view kCookieCreationDateKey = "creationDate";
inline constexpr std::string_view kCookieLastAccessDateKey = "lastAccessDate";
// Eight of the fourteen keys are measured. An edit to name, path, httpOnly, session,
// expirationDate or sameSite does not trip this check.
static_assert(kCookieValueKey.size() == 5 && kCookieDomainKey.size() == 6 &&
              kCookieHostOnlyKey.size() == 8 && kCookieSecureKey.size() == 6 &&
              kCookieUrlKey.size() == 3 && kCookieSamePartyKey.size() == 9 &&
              kCookieCreationDateKey.size() == 12 && kCookieLastAccessDateKey.size() == 14);

// The same-site modes as scripts name them; the last one only for a mode no name stands for.
inline constexpr std::string_view kSameSiteUnspecified = "unspecified";
// Written with an underscore, unlike the camel case of the keys. kCookieSameSitePrefix repeats
// this spelling in its text, so the two change together.
inline constexpr std::string_view kSameSiteNoRestriction = "no_restriction";
inline constexpr std::string_view kSameSiteLax = "lax";
inline constexpr std::string_view kSameSiteStrict = "strict";
// kCookieSameSitePrefix does not list this name among those a set may give, so it is for reading a
// cookie and not for writing one.
inline constexpr std::string_view kSameSiteUnknown = "unknown";
static_assert(kSameSiteUnknown.size() == 7);

// The causes of a change event.
inline constexpr std::string_view kCookieCauseInserted = "inserted";
inline constexpr std::string_view kCookieCauseExplicit = "explicit";
// The bare verb and not "overwritten", although "inserted", "expired" and "evicted" are
// participles. Scripts compare the exact text.
inline constexpr std::string_view kCookieCauseOverwrite = "overwrite";
inline constexpr std::string_view kCookieCauseExpired = "expired";
inline constexpr std::string_view kCookieCauseEvicted = "evicted";

// The rejections of a set.
inline constexpr std::string_view kCookieMissingUrlError = "Cookie details lack a url key";
// Ends with an opening quote that kCookieSameSiteSuffix closes; the refused value goes between
// them. "Lax" gives: sameSite must be lax, strict, unspecified or no_restriction: 'Lax' is none of
// these names in their own case.
inline constexpr std::string_view kCookieSameSitePrefix =
    "sameSite must be lax, strict, unspecified or no_restriction: '";
inline constexpr std::string_view kCookieSameSiteSuffix =
    "' is none of these names in their own case";
inline constexpr std::string_view kCookieSecureOnlyError = "A Secure cookie needs https: URL";
inline constexpr std::string_view kCookieDomainMismatchError =
    "The cookie domain does not match the URL to set it";
// Easy to mix up with kCookieSetFailedError: this one says "make" and has 22 characters, that one
// says "set" and has 21.
inline constexpr std::string_view kCookieFailureToStoreError = "Failed to make cookie.";
inline constexpr std::string_view kCookieInvalidUrlError =
    "The url is not a valid http or https URL for a cookie";
inline constexpr std::string_view kCookieDisallowedCharacterError =
    "A cookie name or value has a forbidden character";
// Browsers give names that start with "__Secure-" or "__Host-" extra conditions. A "__Host-"
// cookie, for instance, must be Secure, have the path "/" and name no domain.
inline constexpr std::string_view kCookieInvalidPrefixError =
    "The cookie name breaks its __ prefix";
inline constexpr std::string_view kCookieSetFailedError = "Failed to set cookie.";
// Every text of a set's rejections is measured here except kCookieSameSitePrefix. The suffix's 42
// starts at its closing quote.
static_assert(kCookieMissingUrlError.size() == 29 && kCookieSameSiteSuffix.size() == 42 &&
              kCookieSecureOnlyError.size() == 32 && kCookieDomainMismatchError.size() == 50 &&
              kCookieFailureToStoreError.size() == 22 && kCookieInvalidUrlError.size() == 53 &&
              kCookieDisallowedCharacterError.size() == 48 &&
              kCookieInvalidPrefixError.size() == 36 && kCookieSetFailedError.size() == 21);

}  // namespace brindlex

#endif  // SRC_API_SESSION_NAMES_H_
