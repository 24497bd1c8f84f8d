// Escaping of URL texts for the platform's external handlers.
//
// Threading: any thread.
#ifndef ENGINE_NET_ESCAPE_H_
#define ENGINE_NET_ESCAPE_H_

#include <string>
#include <string_view>

namespace net {

// `text` with every byte that a handler's command line or a shell could take apart escaped as
// %XX (upper-case hexadecimal): control bytes, space, the bytes " < > \ ^ ` { | } and every
// non-ASCII byte. '%' and '#' stay, so a text escaped once is not escaped again.
std::string EscapeExternalHandlerValue(std::string_view text);

}  // namespace net

#endif  // ENGINE_NET_ESCAPE_H_
