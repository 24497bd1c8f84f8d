// ToASCIIHost: a host name in the one form that names compare in: lower case, each
// internationalised label in its ASCII ("xn--", punycode) form, as a resolver would look it up
// (IDNA2008 with the Unicode mapping that folds case and width; libidn2). "BÜCHER.example" and
// "xn--bcher-kva.example" are one host.
//
// A host that is ASCII already is only lower-cased: its "xn--" labels are taken as they come. A
// non-ASCII host that is no valid internationalised name (a stray byte, a label IDNA refuses) is
// lower-cased and kept as it is, so that it can only ever equal itself.
//
// Threading: a pure function; any thread.
#ifndef ENGINE_NET_IDN_H_
#define ENGINE_NET_IDN_H_

#include <string>
#include <string_view>

namespace net {

std::string ToASCIIHost(std::string_view host);

}  // namespace net

#endif  // ENGINE_NET_IDN_H_
