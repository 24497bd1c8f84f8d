/*
 * Turns bytes into UTF-16 text and text into UTF-8 or base64 for script. A label is resolved to an
 * encoding's name, the name makes a Decoder that a script handle owns, and decode calls on that
 * handle feed it chunks. The Decoder branches on the encoding's Kind to hand-written UTF-8, UTF-16
 * and single-byte paths or to an ICU converter, and carries cut sequences over until a call that
 * does not stream ends the text. Encodings and the tables built from ICU are shared by the whole
 * process; the rest of the state belongs to one Decoder.
 */
#include "engine/renderer/encoding_natives.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/base/utf_string_conversions.h"
#include "engine/renderer/script_natives.h"
#include "engine/renderer/web_interfaces.h"

namespace content {

namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// The Encoding standard's encodings: name, how it decodes, ICU's converter where ICU does it, and
// every label.
enum class Kind {
  kUtf8,
  kUtf16Le,
  kUtf16Be,
  kSingleByte,
  // Kept apart from kSingleByte because its table is written out below, so it works whatever
  // converters ICU's data holds.
  kWindows1252,
  kUserDefined,
  kMultiByte,
  kReplacement
};

struct Encoding {
  const char* name;
  Kind kind;
  // Null where no ICU converter is involved; EncodingForLabel() then accepts the label without
  // probing ICU.
  const char* icu_name;
  // Written in lower case, since the label looked up is lowered before it is compared.
  std::vector<const char*> labels;
};

const std::vector<Encoding>& Encodings() {
  // Built on first use and not changed afterwards. Decoder keeps a reference to an entry and
  // SingleByteTable() uses entry addresses as keys, so the entries must stay where they are.
  static const std::vector<Encoding> encodings = {
      {"utf-8",
       Kind::kUtf8,
       nullptr,
       {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
      {"ibm866", Kind::kSingleByte, "ibm-866", {"866", "cp866", "csibm866", "ibm866"}},
      {"iso-8859-2",
       Kind::kSingleByte,
       "ISO-8859-2",
       {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2",
        "iso_8859-2:1987", "l2", "latin2"}},
      {"iso-8859-3",
       Kind::kSingleByte,
       "ISO-8859-3",
       {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3",
        "iso_8859-3:1988", "l3", "latin3"}},
      {"iso-8859-4",
       Kind::kSingleByte,
       "ISO-8859-4",
       {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4",
        "iso_8859-4:1988", "l4", "latin4"}},
      {"iso-8859-5",
       Kind::kSingleByte,
       "ISO-8859-5",
       {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595",
        "iso_8859-5", "iso_8859-5:1988"}},
      {"iso-8859-6",
       Kind::kSingleByte,
       "ISO-8859-6",
       {"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114",
        "iso-8859-6", "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596",
        "iso_8859-6", "iso_8859-6:1987"}},
      {"iso-8859-7",
       Kind::kSingleByte,
       "ISO-8859-7",
       {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126",
        "iso8859-7", "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"}},
      {"iso-8859-8",
       Kind::kSingleByte,
       "ISO-8859-8",
       {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138",
        "iso8859-8", "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual"}},
      {"iso-8859-8-i", Kind::kSingleByte, "ISO-8859-8", {"csiso88598i", "iso-8859-8-i", "logical"}},
      {"iso-8859-10",
       Kind::kSingleByte,
       "ISO-8859-10",
       {"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"}},
      {"iso-8859-13", Kind::kSingleByte, "ISO-8859-13", {"iso-8859-13", "iso8859-13", "iso885913"}},
      {"iso-8859-14", Kind::kSingleByte, "ISO-8859-14", {"iso-8859-14", "iso8859-14", "iso885914"}},
      {"iso-8859-15",
       Kind::kSingleByte,
       "ISO-8859-15",
       {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"}},
      {"iso-8859-16", Kind::kSingleByte, "ISO-8859-16", {"iso-8859-16"}},
      {"koi8-r", Kind::kSingleByte, "KOI8-R", {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
      {"koi8-u", Kind::kSingleByte, "KOI8-U", {"koi8-ru", "koi8-u"}},
      {"macintosh",
       Kind::kSingleByte,
       "macintosh",
       {"csmacintosh", "mac", "macintosh", "x-mac-roman"}},
      {"windows-874",
       Kind::kSingleByte,
       "windows-874",
       {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
      {"windows-1250", Kind::kSingleByte, "windows-1250", {"cp1250", "windows-1250", "x-cp1250"}},
      {"windows-1251", Kind::kSingleByte, "windows-1251", {"cp1251", "windows-1251", "x-cp1251"}},
      {"windows-1252",
       Kind::kWindows1252,
       nullptr,
       {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1",
        "iso-ir-100", "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1",
        "us-ascii", "windows-1252", "x-cp1252"}},
      {"windows-1253", Kind::kSingleByte, "windows-1253", {"cp1253", "windows-1253", "x-cp1253"}},
      {"windows-1254",
       Kind::kSingleByte,
       "windows-1254",
       {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9",
        "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"}},
      {"windows-1255", Kind::kSingleByte, "windows-1255", {"cp1255", "windows-1255", "x-cp1255"}},
      {"windows-1256", Kind::kSingleByte, "windows-1256", {"cp1256", "windows-1256", "x-cp1256"}},
      {"windows-1257", Kind::kSingleByte, "windows-1257", {"cp1257", "windows-1257", "x-cp1257"}},
      {"windows-1258", Kind::kSingleByte, "windows-1258", {"cp1258", "windows-1258", "x-cp1258"}},
      {"x-mac-cyrillic",
       Kind::kSingleByte,
       "x-mac-cyrillic",
       {"x-mac-cyrillic", "x-mac-ukrainian"}},
      {"gbk",
       Kind::kMultiByte,
       "gb18030",
       {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk",
        "iso-ir-58", "x-gbk"}},
      {"gb18030", Kind::kMultiByte, "gb18030", {"gb18030"}},
      {"big5",
       Kind::kMultiByte,
       "Big5-HKSCS",
       {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
      {"euc-jp", Kind::kMultiByte, "EUC-JP", {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
      {"iso-2022-jp", Kind::kMultiByte, "ISO-2022-JP", {"csiso2022jp", "iso-2022-jp"}},
      {"shift_jis",
       Kind::kMultiByte,
       "windows-31j",
       {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j",
        "x-sjis"}},
      {"euc-kr",
       Kind::kMultiByte,
       "windows-949",
       {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987",
        "ks_c_5601-1989", "ksc5601", "ksc_5601", "windows-949"}},
      {"replacement",
       Kind::kReplacement,
       nullptr,
       {"csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr",
        "replacement"}},
      {"utf-16be", Kind::kUtf16Be, nullptr, {"unicodefffe", "utf-16be"}},
      {"utf-16le",
       Kind::kUtf16Le,
       nullptr,
       {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le"}},
      {"x-user-defined", Kind::kUserDefined, nullptr, {"x-user-defined"}},
  };
  return encodings;
}

// Matches the exact name, not a label: "latin1" finds nothing here, while "windows-1252" does.
// Callers resolve labels with EncodingForLabel() first.
const Encoding* FindEncoding(std::string_view name) {
  for (const Encoding& encoding : Encodings()) {
    if (name == encoding.name)
      return &encoding;
  }
  return nullptr;
}

// Opens a converter just to see whether ICU's data has it, and closes it again. Nothing is cached,
// so each lookup of a label backed by ICU pays for one open.
bool IcuDecodes(const char* icu_name) {
  UErrorCode error = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(icu_name, &error);
  if (converter)
    ucnv_close(converter);
  return U_SUCCESS(error) && converter;
}

// The upper half of a single-byte encoding (0x80–0xFF); 0 where a byte decodes to nothing. The
// lower half is ASCII in every one of them.
using HighHalf = std::array<char16_t, 128>;

// Builds an encoding's table on first request by converting its 128 upper bytes one at a time, and
// keeps it for later decoders. The pointer stays valid after the lock is released, because a built
// table is neither replaced nor removed. Null when ICU cannot open the converter.
const HighHalf* SingleByteTable(const Encoding& encoding) {
  static std::mutex lock;
  static std::map<const Encoding*, std::unique_ptr<HighHalf>> tables;
  std::lock_guard<std::mutex> guard(lock);
  // Indexing creates an empty entry, so a failed open leaves null here and the next call tries
  // again.
  std::unique_ptr<HighHalf>& table = tables[&encoding];
  if (table)
    return table.get();
  UErrorCode error = U_ZERO_ERROR;
  UConverter* converter = ucnv_open(encoding.icu_name, &error);
  if (U_FAILURE(error) || !converter)
    return nullptr;
  // With the stop callback an undecodable byte reports an error. ICU's default would substitute
  // U+FFFD, which would look like a real mapping and hide the byte from fatal decoders.
  ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
  table = std::make_unique<HighHalf>();
  for (int byte = 0x80; byte <= 0xff; ++byte) {
    const char input = static_cast<char>(byte);
    UChar output[4];
    // ICU functions do nothing when handed an error that is already set, so one undecodable byte
    // would otherwise fail all the bytes after it.
    error = U_ZERO_ERROR;
    const int32_t length = ucnv_toUChars(converter, output, 4, &input, 1, &error);
    (*table)[byte - 0x80] = U_SUCCESS(error) && length == 1 ? output[0] : 0;
  }
  ucnv_close(converter);
  return table.get();
}

// windows-1252's 0x80–0x9F; the rest of its upper half is Latin-1.
constexpr char16_t kWindows1252C1[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// ICU calls this for input that a converter cannot decode. It writes one U+FFFD per call and
// clears the error, which tells ICU to carry on with the bytes that follow.
void ReplaceWithReplacementCharacter(const void* /*context*/,
                                     UConverterToUnicodeArgs* args,
                                     const char* /*units*/,
                                     int32_t /*length*/,
                                     UConverterCallbackReason reason,
                                     UErrorCode* error) {
  // Larger reasons are notices that the converter is being reset, closed or cloned, not bad input,
  // so no text may be written for them.
  if (reason > UCNV_IRREGULAR)
    return;
  *error = U_ZERO_ERROR;
  const UChar replacement = 0xFFFD;
  ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

// One TextDecoder's state between calls: the bytes of a sequence that a streamed chunk cut, or
// ICU's converter with its own.
class Decoder {
 public:
  // Opens no converter: DecodeMultiByte() does that on its first call. The encoding must outlive
  // the decoder, as the entries of Encodings() do.
  Decoder(const Encoding& encoding, bool fatal, bool ignore_bom)
      : encoding_(encoding), fatal_(fatal), ignore_bom_(ignore_bom) {}
  ~Decoder() {
    if (converter_)
      ucnv_close(converter_);
  }
  // A copy would close the same converter twice.
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // False when `fatal` and the input is not of the encoding (the state is then reset).
  bool Decode(std::string_view input, bool stream, std::u16string* out) {
    // The helpers differ in how they fill the output: some append, others overwrite from the
    // start. The caller therefore passes an empty string.
    bool ok = true;
    switch (encoding_.kind) {
      case Kind::kUtf8:
        ok = DecodeUtf8(input, stream, out);
        break;
      case Kind::kUtf16Le:
      case Kind::kUtf16Be:
        ok = DecodeUtf16(input, stream, out);
        break;
      case Kind::kSingleByte:
      case Kind::kWindows1252:
      case Kind::kUserDefined:
        ok = DecodeSingleByte(input, out);
        break;
      case Kind::kMultiByte:
        ok = DecodeMultiByte(input, stream, out);
        break;
      case Kind::kReplacement:
        // This kind has no decoding, so the call fails even when the decoder is not fatal.
        ok = false;
        break;
    }
    if (!ok) {
      Reset();
      return false;
    }
    // Has to come before the reset below, which clears bom_seen_. The other way round the flag
    // would stay set, and a byte order mark opening the next text would be kept.
    StripByteOrderMark(out);
    // The last chunk returns the decoder to its first state, so the same handle can start on a new
    // text.
    if (!stream)
      Reset();
    return true;
  }

 private:
  // Brings the decoder back to the start of a text. The converter is reset rather than closed, so
  // its callback stays in place and no new one has to be opened.
  void Reset() {
    pending_.clear();
    lead_surrogate_ = 0;
    bom_seen_ = false;
    if (converter_)
      ucnv_reset(converter_);
  }

  void StripByteOrderMark(std::u16string* out) {
    // Output that is still empty does not count as the start. With UTF-8 streamed as EF BB and
    // then BF, the first call yields nothing and the second yields U+FEFF, which is dropped then.
    if (bom_seen_ || out->empty())
      return;
    // Set even when the first unit is no mark, so that a U+FEFF later in the text is kept as a
    // character.
    bom_seen_ = true;
    const bool unicode = encoding_.kind == Kind::kUtf8 || encoding_.kind == Kind::kUtf16Le ||
                         encoding_.kind == Kind::kUtf16Be;
    if (unicode && !ignore_bom_ && (*out)[0] == 0xFEFF)
      out->erase(0, 1);
  }

  // Where a sequence that the input's end cut short begins (a lead byte whose continuation
  // bytes so far are valid), or the input's size.
  static size_t IncompleteUtf8Tail(std::string_view bytes) {
    const size_t size = bytes.size();
    // A cut sequence has at most three bytes, one less than the longest whole one, so looking back
    // further is pointless. The loop steps over continuation bytes until it meets a lead. For E2
    // 82, the start of E2 82 AC, it passes 82, finds E2 at back 2 with 3 needed, and answers size
    // - 2.
    for (size_t back = 1; back <= 3 && back <= size; ++back) {
      const auto lead = static_cast<unsigned char>(bytes[size - back]);
      if (lead >= 0x80 && lead <= 0xBF)
        continue;
      // The length the lead announces, or 0 for ASCII and for C0 and C1, which begin no valid
      // sequence.
      const size_t needed = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
      // Nothing to hold back: the last byte starts no sequence, or its sequence already has all
      // its bytes.
      if (needed == 0 || lead > 0xF4 || back >= needed)
        return size;
      for (size_t i = 1; i < back; ++i) {
        const auto c = static_cast<unsigned char>(bytes[size - back + i]);
        // The second byte has a narrower range after four leads, which rules out overlong forms
        // (E0, F0), surrogates (ED) and code points above U+10FFFF (F4). E0 80 is thus already
        // wrong and is decoded at once instead of waiting for a third byte.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (i == 1 && lead == 0xE0)
          low = 0xA0;
        if (i == 1 && lead == 0xED)
          high = 0x9F;
        if (i == 1 && lead == 0xF0)
          low = 0x90;
        if (i == 1 && lead == 0xF4)
          high = 0x8F;
        if (c < low || c > high)
          return size;
      }
      return size - back;
    }
    // Reached for empty input or when the last three bytes are all continuation bytes; no cut
    // sequence can look like that.
    return size;
  }

  // Puts the bytes kept from the last chunk in front of the new ones, decodes up to the last whole
  // sequence and keeps the rest. After the chunk E2 82, pending_ holds both bytes; a following AC
  // completes U+20AC.
  bool DecodeUtf8(std::string_view input, bool stream, std::u16string* out) {
    std::string bytes = std::move(pending_);
    // A moved-from string has no specified content, so it is emptied explicitly.
    pending_.clear();
    bytes.append(input);
    // At the end of the text nothing is held back: a cut sequence goes to the conversion and
    // counts as an error there.
    const size_t complete = stream ? IncompleteUtf8Tail(bytes) : bytes.size();
    pending_ = bytes.substr(complete);
    bytes.resize(complete);
    if (fatal_)
      return base::UTF8ToUTF16Strict(bytes, out);
    *out = base::UTF8ToUTF16(bytes);
    return true;
  }

  // Reads the bytes in pairs and holds two kinds of leftovers between chunks: an odd byte in
  // pending_ and an unpaired high surrogate in lead_surrogate_. UTF-16LE 3D D8 00 leaves D83D as
  // the lead and 00 pending; a following DE makes the unit DE00, and both surrogates are then
  // written.
  bool DecodeUtf16(std::string_view input, bool stream, std::u16string* out) {
    const bool little_endian = encoding_.kind == Kind::kUtf16Le;
    std::string bytes = std::move(pending_);
    pending_.clear();
    bytes.append(input);
    // The extra unit leaves room for a surrogate carried over from the chunk before.
    out->reserve(bytes.size() / 2 + 1);
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
      const auto first = static_cast<unsigned char>(bytes[i]);
      const auto second = static_cast<unsigned char>(bytes[i + 1]);
      const char16_t unit =
          static_cast<char16_t>(little_endian ? first | (second << 8) : (first << 8) | second);
      // A lead is waiting. If this unit does not complete it, the lead counts as an error and the
      // unit is then handled on its own below: D83D followed by 0041 gives U+FFFD and "A".
      if (lead_surrogate_) {
        const char16_t lead = lead_surrogate_;
        lead_surrogate_ = 0;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
          out->push_back(lead);
          out->push_back(unit);
          continue;
        }
        if (!Error(out))
          return false;
      }
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        lead_surrogate_ = unit;
      } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
        // A low surrogate with no lead before it.
        if (!Error(out))
          return false;
      } else {
        out->push_back(unit);
      }
    }
    // At most one byte, since the loop stops when fewer than two are left.
    pending_ = bytes.substr(i);
    // The text ends in the middle of a character. An odd byte and a waiting lead together count as
    // one error, so one U+FFFD is written for both.
    if (!stream && (!pending_.empty() || lead_surrogate_)) {
      pending_.clear();
      lead_surrogate_ = 0;
      return Error(out);
    }
    return true;
  }

  // Takes no stream flag: a byte stands alone, so nothing is carried between chunks.
  bool DecodeSingleByte(std::string_view input, std::u16string* out) {
    const HighHalf* table =
        encoding_.kind == Kind::kSingleByte ? SingleByteTable(encoding_) : nullptr;
    // Without ICU's converter there is no table to decode with, so the call fails even when the
    // decoder is not fatal. Past this check the table can be used for kSingleByte.
    if (encoding_.kind == Kind::kSingleByte && !table)
      return false;
    out->reserve(input.size());
    for (char c : input) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x80) {
        out->push_back(byte);
      } else if (encoding_.kind == Kind::kUserDefined) {
        // Maps 0x80 to 0xFF onto U+F780 to U+F7FF, which keeps the original byte in the low eight
        // bits.
        out->push_back(static_cast<char16_t>(0xF780 + byte - 0x80));
      } else if (encoding_.kind == Kind::kWindows1252) {
        // From 0xA0 up the byte is its own code point; the 32 values below that come from the
        // table, such as 0x80 to U+20AC.
        out->push_back(byte < 0xA0 ? kWindows1252C1[byte - 0x80] : byte);
      } else if (const char16_t unit = (*table)[byte - 0x80]) {
        out->push_back(unit);
      } else if (!Error(out)) {
        return false;
      }
    }
    return true;
  }

  // Keeps one ICU converter for the whole text. The converter itself remembers cut sequences and,
  // for ISO-2022-JP, the current shift state, so pending_ is not used here.
  bool DecodeMultiByte(std::string_view input, bool stream, std::u16string* out) {
    UErrorCode error = U_ZERO_ERROR;
    if (!converter_) {
      converter_ = ucnv_open(encoding_.icu_name, &error);
      if (U_FAILURE(error) || !converter_)
        return false;
      // The callback is set once, when the converter opens, and fits fatal_, which does not
      // change. Stopping leaves the error for the return value below; the other callback clears
      // it.
      if (fatal_) {
        ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
      } else {
        ucnv_setToUCallBack(converter_, ReplaceWithReplacementCharacter, nullptr, nullptr, nullptr,
                            &error);
      }
    }
    const char* source = input.data();
    const char* source_end = input.data() + input.size();
    size_t written = 0;
    // Only a first guess; the loop grows it when it falls short. The added 16 give room to write
    // even when an empty last chunk flushes what the converter still holds.
    out->resize(input.size() + 16);
    while (true) {
      // Computed afresh on each round, because the resize below may move the buffer.
      UChar* target = reinterpret_cast<UChar*>(out->data()) + written;
      UChar* target_end = reinterpret_cast<UChar*>(out->data()) + out->size();
      error = U_ZERO_ERROR;
      // ICU moves source and target forward, so a round after an overflow goes on where the last
      // one stopped. The flush flag is set on the last chunk, which makes a cut sequence an error
      // instead of something to wait for.
      ucnv_toUnicode(converter_, &target, target_end, &source, source_end, nullptr, !stream,
                     &error);
      written = static_cast<size_t>(target - reinterpret_cast<UChar*>(out->data()));
      // A full buffer is the one error to retry; success and real errors both leave the loop.
      if (error != U_BUFFER_OVERFLOW_ERROR)
        break;
      out->resize(out->size() * 2);
    }
    // Cuts off the unused part of the guess, which would otherwise reach script as U+0000
    // characters.
    out->resize(written);
    return U_SUCCESS(error);
  }

  // A sequence that does not decode: U+FFFD, or false when fatal.
  bool Error(std::u16string* out) {
    if (fatal_)
      return false;
    out->push_back(0xFFFD);
    return true;
  }

  // An entry of Encodings(), not a copy.
  const Encoding& encoding_;
  const bool fatal_;
  const bool ignore_bom_;
  // Set once the text has produced its first output, whether or not that began with a byte order
  // mark.
  bool bom_seen_ = false;
  // Up to three bytes of a cut UTF-8 sequence, or the odd byte of a UTF-16 unit.
  std::string pending_;
  // A high surrogate waiting for its partner; 0 means none, which is unambiguous because 0 is no
  // surrogate.
  char16_t lead_surrogate_ = 0;
  // Owned, and closed by the destructor. Stays null for the kinds that do not go through
  // DecodeMultiByte().
  UConverter* converter_ = nullptr;
};

// Only schedules the exception: control comes back here, so callers must return at once, as they
// do by returning this call.
void ThrowError(v8::Isolate* isolate,
                v8::Local<v8::Value> (*make)(v8::Local<v8::String>),
                const char* message) {
  isolate->ThrowException(make(v8::String::NewFromUtf8(isolate, message).ToLocalChecked()));
}

// Views the script's buffer without copying it, so the result holds only as long as that buffer
// stays alive and attached. A value that is no view counts as no bytes; that is how passing
// undefined with stream off ends a text.
std::string_view BytesOf(v8::Local<v8::Value> value) {
  if (!value->IsArrayBufferView())
    return {};
  v8::Local<v8::ArrayBufferView> view = value.As<v8::ArrayBufferView>();
  // Leaves early so that no pointer is computed from a buffer that may have no memory.
  if (view->ByteLength() == 0)
    return {};
  return std::string_view(static_cast<const char*>(view->Buffer()->Data()) + view->ByteOffset(),
                          view->ByteLength());
}

// encodingForLabel(label): the encoding's name, or undefined.
void EncodingForLabelNative(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::String::Utf8Value label(isolate, info[0]);
  // The converted label is null when the value could not be turned into a string. The empty name
  // then leaves the return value unset, which script sees as undefined.
  const std::string name = *label ? EncodingForLabel(std::string_view(*label, label.length())) : "";
  if (!name.empty())
    info.GetReturnValue().Set(v8::String::NewFromUtf8(isolate, name.c_str()).ToLocalChecked());
}

// newDecoder(name, fatal, ignoreBOM): a decoder's handle.
void NewDecoder(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::String::Utf8Value name(isolate, info[0]);
  const Encoding* encoding = *name ? FindEncoding(std::string_view(*name, name.length())) : nullptr;
  if (!encoding)
    return ThrowError(isolate, v8::Exception::RangeError, "The encoding is not supported.");
  v8::Local<v8::Object> handle;
  // The handle takes over the decoder. If it cannot be made, nothing is returned.
  if (NewOwningHandle(context, std::make_unique<Decoder>(*encoding, info[1]->BooleanValue(isolate),
                                                         info[2]->BooleanValue(isolate)))
          .ToLocal(&handle)) {
    info.GetReturnValue().Set(handle);
  }
}

// decode(handle, bytes or undefined, stream): the text; throws a TypeError when a fatal decoder
// meets bytes that are not of its encoding, a RangeError past the page's limits.
void Decode(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // Null for a value that holds no Decoder, so script passing something else gets a TypeError.
  Decoder* decoder = OwnedByHandle<Decoder>(info[0]);
  if (!decoder)
    return ThrowError(isolate, v8::Exception::TypeError, "Not a decoder.");
  const std::string_view bytes = BytesOf(info[1]);
  // Limits this one chunk, not the total of a stream, and is checked before the decoder's state is
  // touched.
  if (bytes.size() > kMaxPageBufferBytes) {
    return ThrowError(isolate, v8::Exception::RangeError,
                      "The input is larger than a page may decode at once.");
  }
  std::u16string text;
  // Reading the flag with BooleanValue() runs no script, so the view of the bytes taken above
  // cannot be invalidated in between.
  if (!decoder->Decode(bytes, info[2]->BooleanValue(isolate), &text))
    return ThrowError(isolate, v8::Exception::TypeError, "The encoded data was not valid.");
  // Checked before the size is narrowed to int for V8.
  if (text.size() > static_cast<size_t>(v8::String::kMaxLength)) {
    return ThrowError(isolate, v8::Exception::RangeError,
                      "The decoded text is too long for a string.");
  }
  v8::Local<v8::String> result;
  if (v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(text.data()),
                                 v8::NewStringType::kNormal, static_cast<int>(text.size()))
          .ToLocal(&result)) {
    info.GetReturnValue().Set(result);
  }
}

// encode(string): its UTF-8 bytes as a Uint8Array.
void Encode(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::String> text;
  // Converting an object can run script and throw; the exception is then already pending, so the
  // function just returns.
  if (!info[0]->ToString(isolate->GetCurrentContext()).ToLocal(&text))
    return;
  // Counts a lone surrogate as three bytes, the size of the U+FFFD written in its place below, so
  // the buffer fits exactly.
  const int length = text->Utf8Length(isolate);
  v8::Local<v8::ArrayBuffer> buffer = v8::ArrayBuffer::New(isolate, static_cast<size_t>(length));
  // The buffer has no room for a terminating zero, hence the first flag. The second turns lone
  // surrogates into U+FFFD, so the result is valid UTF-8.
  text->WriteUtf8(isolate, static_cast<char*>(buffer->Data()), length, nullptr,
                  v8::String::NO_NULL_TERMINATION | v8::String::REPLACE_INVALID_UTF8);
  info.GetReturnValue().Set(v8::Uint8Array::New(buffer, 0, static_cast<size_t>(length)));
}

// encodeInto(string, Uint8Array): [code units read, bytes written]; only whole characters are
// written.
void EncodeInto(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::String> text;
  // The string conversion can run script that changes or detaches the array, so the destination's
  // address and length are read after it.
  if (!info[0]->ToString(context).ToLocal(&text) || !info[1]->IsUint8Array())
    return;
  v8::Local<v8::Uint8Array> destination = info[1].As<v8::Uint8Array>();
  auto* out = static_cast<uint8_t*>(destination->Buffer()->Data()) + destination->ByteOffset();
  const size_t capacity = destination->ByteLength();
  const v8::String::Value units(isolate, text);
  size_t read = 0;
  size_t written = 0;
  const auto length = static_cast<size_t>(units.length());
  while (read < length) {
    uint32_t code_point = (*units)[read];
    size_t consumed = 1;
    // A high surrogate joins with the next unit only when that is a low one. D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and two units are consumed.
    if (code_point >= 0xD800 && code_point <= 0xDBFF && read + 1 < length &&
        (*units)[read + 1] >= 0xDC00 && (*units)[read + 1] <= 0xDFFF) {
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + ((*units)[read + 1] - 0xDC00);
      consumed = 2;
    } else if (code_point >= 0xD800 && code_point <= 0xDFFF) {
      // A surrogate without a partner is written as U+FFFD, three bytes for one unit read.
      code_point = 0xFFFD;
    }
    const size_t size = code_point < 0x80      ? 1
                        : code_point < 0x800   ? 2
                        : code_point < 0x10000 ? 3
                                               : 4;
    // Stops at the first character that does not fit, even if a shorter one follows, so the units
    // read are an unbroken start of the string that the caller can resume after.
    if (written + size > capacity)
      break;
    if (size == 1) {
      out[written] = static_cast<uint8_t>(code_point);
    } else {
      static constexpr uint8_t kLeadMarks[] = {0, 0, 0xC0, 0xE0, 0xF0};
      // Fills the continuation bytes from the last to the first, six bits at a time; what is left
      // goes into the lead byte. U+1F600 gives 80, 98 and 9F this way, then F0 as the lead.
      for (size_t i = size - 1; i > 0; --i) {
        out[written + i] = static_cast<uint8_t>(0x80 | (code_point & 0x3F));
        code_point >>= 6;
      }
      out[written] = static_cast<uint8_t>(kLeadMarks[size] | code_point);
    }
    written += size;
    read += consumed;
  }
  v8::Local<v8::Value> counts[] = {v8::Number::New(isolate, static_cast<double>(read)),
                                   v8::Number::New(isolate, static_cast<double>(written))};
  info.GetReturnValue().Set(v8::Array::New(isolate, counts, 2));
}

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// btoa(string): the base64 of its code units, or null when one is above U+00FF.
void Btoa(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::String> text;
  if (!info[0]->ToString(isolate->GetCurrentContext()).ToLocal(&text))
    return;
  const v8::String::Value units(isolate, text);
  const auto length = static_cast<size_t>(units.length());
  std::string out;
  // Four characters for each group of three units, a partial group included: 1 unit reserves 4,
  // and 4 units reserve 8.
  out.reserve((length + 2) / 3 * 4);
  for (size_t i = 0; i < length; i += 3) {
    uint32_t group = 0;
    const size_t count = std::min<size_t>(3, length - i);
    for (size_t j = 0; j < 3; ++j) {
      // Units missing from the last group count as zero bits, so the group has 24 bits in every
      // case.
      const uint16_t unit = j < count ? (*units)[i + j] : 0;
      if (unit > 0xFF) {
        info.GetReturnValue().SetNull();
        return;
      }
      group = (group << 8) | unit;
    }
    // A group of count units yields count + 1 characters, and "=" fills the rest. For "a" (0x61)
    // the group is 0x610000, its first two indexes are 24 and 16, and the result is "YQ==".
    for (size_t j = 0; j < 4; ++j)
      out.push_back(j <= count ? kBase64Alphabet[(group >> (18 - 6 * j)) & 63] : '=');
  }
  info.GetReturnValue().Set(v8::String::NewFromUtf8(isolate, out.data(), v8::NewStringType::kNormal,
                                                    static_cast<int>(out.size()))
                                .ToLocalChecked());
}

// atob(string): the forgiving-base64 decode of it as a string of bytes, or null when it is not
// base64.
void Atob(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::String> text;
  if (!info[0]->ToString(isolate->GetCurrentContext()).ToLocal(&text))
    return;
  const v8::String::Value units(isolate, text);
  std::vector<uint8_t> values;
  values.reserve(static_cast<size_t>(units.length()));
  for (int i = 0; i < units.length(); ++i) {
    const uint16_t unit = (*units)[i];
    if (unit == '\t' || unit == '\n' || unit == '\f' || unit == '\r' || unit == ' ')
      continue;
    // Larger units must not be cut to eight bits, which could turn them into valid characters.
    // 0xFF is not in the alphabet, so they fail below.
    values.push_back(unit > 0xFF ? 0xFF : static_cast<uint8_t>(unit));
  }
  // Padding is removed only when it completes a multiple of four, and at most two signs of it. A
  // "=" left over is not in the alphabet and makes the input invalid. After the first removal at
  // least three values remain, so back() is still valid.
  if (values.size() % 4 == 0 && !values.empty() && values.back() == '=') {
    values.pop_back();
    if (values.back() == '=')
      values.pop_back();
  }
  // One character left over carries six bits, too few for a byte. Two or three left over are
  // accepted, with or without padding.
  if (values.size() % 4 == 1) {
    info.GetReturnValue().SetNull();
    return;
  }
  std::vector<uint8_t> out;
  out.reserve(values.size() * 3 / 4);
  uint32_t buffer = 0;
  int bits = 0;
  for (uint8_t c : values) {
    // strchr() would find the alphabet's terminating zero for a zero byte and give index 64, so
    // zero is refused first.
    const char* found = c ? std::strchr(kBase64Alphabet, c) : nullptr;
    if (!found) {
      info.GetReturnValue().SetNull();
      return;
    }
    // Old bits are shifted out at the top of the 32 bits, which does no harm: at most 12 bits are
    // still needed at any time.
    buffer = (buffer << 6) | static_cast<uint32_t>(found - kBase64Alphabet);
    bits += 6;
    // Takes the oldest eight bits as a byte. "YQ" brings 12 bits: one byte, 0x61, comes out, and
    // the four bits left at the end are dropped without being checked.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>((buffer >> bits) & 0xFF));
    }
  }
  info.GetReturnValue().Set(v8::String::NewFromOneByte(isolate, out.data(),
                                                       v8::NewStringType::kNormal,
                                                       static_cast<int>(out.size()))
                                .ToLocalChecked());
}

}  // namespace

// Trims ASCII white space at both ends, lowers ASCII letters and looks for an exact label: "
// Latin1\n" becomes "latin1" and answers "windows-1252". Empty when no label matches.
std::string EncodingForLabel(std::string_view label) {
  auto is_space = [](char c) {
    return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
  };
  while (!label.empty() && is_space(label.front()))
    label.remove_prefix(1);
  while (!label.empty() && is_space(label.back()))
    label.remove_suffix(1);
  std::string lower(label);
  // Changes A to Z by hand, so the result does not depend on the locale and other bytes stay as
  // they are.
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
  }
  for (const Encoding& encoding : Encodings()) {
    for (const char* known : encoding.labels) {
      // A known label still answers an empty name when ICU has no converter for it, so script
      // learns of it here rather than when it decodes.
      if (lower == known)
        return !encoding.icu_name || IcuDecodes(encoding.icu_name) ? encoding.name : "";
    }
  }
  return std::string();
}

void AddEncodingNatives(v8::Local<v8::Context> context,
                        v8::Local<v8::Object> natives,
                        RenderFrame::NativeLink* /*link*/) {
  // The link goes unused because these functions need nothing from the frame: what lasts between
  // calls sits in the decoder handles. The names here are the ones script calls, so renaming one
  // needs the same change in the script.
  SetNativeFunctions(context, natives,
                     {
                         {"encodingForLabel", EncodingForLabelNative},
                         {"newDecoder", NewDecoder},
                         {"decode", Decode},
                         {"encode", Encode},
                         {"encodeInto", EncodeInto},
                         {"btoa", Btoa},
                         {"atob", Atob},
                     });
}

}  // namespace content
