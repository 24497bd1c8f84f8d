// Feeds arbitrary bytes to the JSON reader under the option sets the runtime uses. Besides
// crashes and out-of-bounds reads, it checks two promises: a failure always says what went
// wrong, and whatever the reader accepts writes back to strict JSON that reads to an equal value.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/json_reader.h"
#include "engine/base/json_writer.h"
#include "engine/base/logging.h"
#include "engine/base/values.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  constexpr int kAllOptions = base::JSON_PARSE_ENGINE_EXTENSIONS |
                              base::JSON_ALLOW_TRAILING_COMMAS |
                              base::JSON_REPLACE_INVALID_CHARACTERS;
  for (int options : {static_cast<int>(base::JSON_PARSE_RFC),
                      static_cast<int>(base::JSON_PARSE_ENGINE_EXTENSIONS), kAllOptions}) {
    base::JSONReader::Result result = base::JSONReader::ReadAndReturnValueWithError(input, options);
    if (!result.has_value()) {
      CHECK(result.error_code != base::JSONReader::ErrorCode::kNoError);
      CHECK(result.error_line >= 1 && result.error_column >= 1);
      continue;
    }
    std::string json;
    CHECK(base::JSONWriter::Write(*result.value, &json));
    std::optional<base::Value> reread = base::JSONReader::Read(json);
    CHECK(reread.has_value()) << json;
    CHECK(*reread == *result.value) << json;
  }
  return 0;
}
