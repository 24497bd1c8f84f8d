/*
 * Implements a JSON-like tree: a Value holds one alternative of a variant, and its Dict and List
 * alternatives own further Values. Copying is explicit through Clone(), which recurses through the
 * three types, while everything else moves. Lookups come in two strengths: the GetIf and Find
 * families answer null or nothing on a missing key or wrong type, whereas the Get family fails a
 * CHECK. Dotted-path methods walk nested dictionaries one key at a time and then use the plain
 * single-key operations.
 */
#include "engine/base/values.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "engine/base/json_writer.h"
#include "engine/base/logging.h"

namespace base {

namespace {

// Splits "a.b.c" into "a" and "b.c"; the rest is empty (and `has_rest` false) for the last key.
struct PathStep {
  // Both views point into the caller's path and own nothing.
  std::string_view key;
  std::string_view rest;
  // Tells "a." from "a": the former still has an empty last key to look up.
  bool has_rest;
};

// Splits at the first dot. Empty components are kept as keys, so "a..b" means the keys "a", "" and
// "b".
PathStep NextPathStep(std::string_view path) {
  size_t dot = path.find('.');
  if (dot == std::string_view::npos)
    return {path, {}, false};
  return {path.substr(0, dot), path.substr(dot + 1), true};
}

// One body serves const and mutable dictionaries, the result taking its constness from `DictType`.
// The walk ends with null as soon as a component before the last is missing or is not a
// dictionary; the cast gives that null the same type as the other return, which the deduced return
// type requires.
template <typename DictType>
auto* FindInDottedPath(DictType* dict, std::string_view path) {
  while (true) {
    PathStep step = NextPathStep(path);
    if (!step.has_rest)
      return dict->Find(step.key);
    dict = dict->FindDict(step.key);
    if (!dict)
      return static_cast<decltype(dict->Find(step.key))>(nullptr);
    path = step.rest;
  }
}

}  // namespace

// Value::Dict ---------------------------------------------------------------------------------

Value::Dict::Dict() = default;
Value::Dict::Dict(Dict&&) noexcept = default;
// Moving through a temporary lets a container take over one of its own descendants
// (`dict = std::move(*dict.FindDict("child"))`) without reading it after it was destroyed.
Value::Dict& Value::Dict::operator=(Dict&& other) noexcept {
  Storage taken = std::move(other.storage_);
  storage_ = std::move(taken);
  return *this;
}
Value::Dict::~Dict() = default;

// Copies the whole subtree. The source is walked in key order, so each entry belongs at the end of
// the copy, which makes the hint exact and spares a search per key.
Value::Dict Value::Dict::Clone() const {
  Dict copy;
  for (const auto& [key, value] : storage_)
    copy.storage_.emplace_hint(copy.storage_.end(), key, std::make_unique<Value>(value->Clone()));
  return copy;
}

bool Value::Dict::contains(std::string_view key) const {
  return storage_.find(key) != storage_.end();
}

void Value::Dict::clear() {
  storage_.clear();
}

// The pointer refers to the entry's own heap object, so adding or removing other keys leaves it
// valid. A stored value of type NONE is found too, and is not the same as a missing key.
const Value* Value::Dict::Find(std::string_view key) const {
  auto it = storage_.find(key);
  return it == storage_.end() ? nullptr : it->second.get();
}

Value* Value::Dict::Find(std::string_view key) {
  auto it = storage_.find(key);
  return it == storage_.end() ? nullptr : it->second.get();
}

// This and the typed lookups below answer alike for a missing key and for a value of another type;
// callers that must tell them apart need Find().
std::optional<bool> Value::Dict::FindBool(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfBool() : std::nullopt;
}

std::optional<int> Value::Dict::FindInt(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfInt() : std::nullopt;
}

// Also finds integers, which GetIfDouble() widens.
std::optional<double> Value::Dict::FindDouble(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfDouble() : std::nullopt;
}

const std::string* Value::Dict::FindString(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfString() : nullptr;
}

std::string* Value::Dict::FindString(std::string_view key) {
  Value* value = Find(key);
  return value ? value->GetIfString() : nullptr;
}

const Value::BlobStorage* Value::Dict::FindBlob(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfBlob() : nullptr;
}

const Value::Dict* Value::Dict::FindDict(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfDict() : nullptr;
}

Value::Dict* Value::Dict::FindDict(std::string_view key) {
  Value* value = Find(key);
  return value ? value->GetIfDict() : nullptr;
}

const Value::List* Value::Dict::FindList(std::string_view key) const {
  const Value* value = Find(key);
  return value ? value->GetIfList() : nullptr;
}

Value::List* Value::Dict::FindList(std::string_view key) {
  Value* value = Find(key);
  return value ? value->GetIfList() : nullptr;
}

// Replaces or inserts, and returns the stored entry, which the dictionary owns.
Value* Value::Dict::Set(std::string_view key, Value&& value) {
  // One search does both jobs: it finds an equal key, or else the place where the new one belongs,
  // which is then passed as the insertion hint.
  auto it = storage_.lower_bound(key);
  if (it != storage_.end() && it->first == key) {
    // Assign in place so that pointers to the entry stay valid; the move assignment copes with
    // `value` living inside the entry it replaces.
    *it->second = std::move(value);
    return it->second.get();
  }
  auto inserted =
      storage_.emplace_hint(it, std::string(key), std::make_unique<Value>(std::move(value)));
  return inserted->second.get();
}

// The typed overloads wrap their argument in a Value of the matching type and pass it to the
// overload above, so replacing works the same for all of them.
Value* Value::Dict::Set(std::string_view key, bool value) {
  return Set(key, Value(value));
}
Value* Value::Dict::Set(std::string_view key, int value) {
  return Set(key, Value(value));
}
Value* Value::Dict::Set(std::string_view key, double value) {
  return Set(key, Value(value));
}
Value* Value::Dict::Set(std::string_view key, std::string_view value) {
  return Set(key, Value(value));
}
// Needed for literals: without it a `const char*` would prefer the built-in conversion to bool
// over the one to string_view, and true would be stored.
Value* Value::Dict::Set(std::string_view key, const char* value) {
  return Set(key, Value(value));
}
Value* Value::Dict::Set(std::string_view key, std::string&& value) {
  return Set(key, Value(std::move(value)));
}
Value* Value::Dict::Set(std::string_view key, BlobStorage&& value) {
  return Set(key, Value(std::move(value)));
}
Value* Value::Dict::Set(std::string_view key, Dict&& value) {
  return Set(key, Value(std::move(value)));
}
Value* Value::Dict::Set(std::string_view key, List&& value) {
  return Set(key, Value(std::move(value)));
}

// Destroys the value with its subtree, so pointers obtained from earlier lookups of this key
// dangle afterwards.
bool Value::Dict::Remove(std::string_view key) {
  auto it = storage_.find(key);
  if (it == storage_.end())
    return false;
  storage_.erase(it);
  return true;
}

std::optional<Value> Value::Dict::Extract(std::string_view key) {
  auto it = storage_.find(key);
  if (it == storage_.end())
    return std::nullopt;
  // Moved out before the entry is erased, since erasing destroys the Value it owns.
  std::optional<Value> value(std::move(*it->second));
  storage_.erase(it);
  return value;
}

// The dot is always a separator here: "a.b" looks for "b" inside "a", and an entry stored with
// Set() under the literal key "a.b" is reached only through Find().
const Value* Value::Dict::FindByDottedPath(std::string_view path) const {
  return FindInDottedPath(this, path);
}

Value* Value::Dict::FindByDottedPath(std::string_view path) {
  return FindInDottedPath(this, path);
}

// As with the single-key lookups, a broken path and a final value of the wrong type give the same
// empty answer.
std::optional<bool> Value::Dict::FindBoolByDottedPath(std::string_view path) const {
  const Value* value = FindByDottedPath(path);
  return value ? value->GetIfBool() : std::nullopt;
}

std::optional<int> Value::Dict::FindIntByDottedPath(std::string_view path) const {
  const Value* value = FindByDottedPath(path);
  return value ? value->GetIfInt() : std::nullopt;
}

std::optional<double> Value::Dict::FindDoubleByDottedPath(std::string_view path) const {
  const Value* value = FindByDottedPath(path);
  return value ? value->GetIfDouble() : std::nullopt;
}

const std::string* Value::Dict::FindStringByDottedPath(std::string_view path) const {
  const Value* value = FindByDottedPath(path);
  return value ? value->GetIfString() : nullptr;
}

const Value::Dict* Value::Dict::FindDictByDottedPath(std::string_view path) const {
  const Value* value = FindByDottedPath(path);
  return value ? value->GetIfDict() : nullptr;
}

Value::Dict* Value::Dict::FindDictByDottedPath(std::string_view path) {
  Value* value = FindByDottedPath(path);
  return value ? value->GetIfDict() : nullptr;
}

const Value::List* Value::Dict::FindListByDottedPath(std::string_view path) const {
  const Value* value = FindByDottedPath(path);
  return value ? value->GetIfList() : nullptr;
}

Value::List* Value::Dict::FindListByDottedPath(std::string_view path) {
  Value* value = FindByDottedPath(path);
  return value ? value->GetIfList() : nullptr;
}

// Creates missing dictionaries on the way: storing under "a.b.c" in an empty dictionary makes "a",
// then "b" in it, then sets "c". With an integer already at "a" it returns null and changes
// nothing, and `value` has not been moved from. The last component is replaced whatever its type.
Value* Value::Dict::SetByDottedPath(std::string_view path, Value&& value) {
  Dict* dict = this;
  while (true) {
    PathStep step = NextPathStep(path);
    if (!step.has_rest)
      return dict->Set(step.key, std::move(value));
    // Only an existing component can refuse the store, and every component after a newly
    // created one is new as well, so a refusal never leaves a partial path behind.
    if (Value* existing = dict->Find(step.key)) {
      dict = existing->GetIfDict();
      if (!dict)
        return nullptr;
    } else {
      // GetDict() cannot fail its CHECK, as the entry was stored as a dictionary just now.
      dict = &dict->Set(step.key, Dict())->GetDict();
    }
    path = step.rest;
  }
}

// Splits at the last dot, so "a.b.c" removes "c" from the dictionary at "a.b". A parent left empty
// by this stays in place. False when the parent is missing or not a dictionary, or lacks the key.
bool Value::Dict::RemoveByDottedPath(std::string_view path) {
  size_t last_dot = path.rfind('.');
  if (last_dot == std::string_view::npos)
    return Remove(path);
  Dict* parent = FindDictByDottedPath(path.substr(0, last_dot));
  return parent && parent->Remove(path.substr(last_dot + 1));
}

// Both sides are stored in key order, so a pairwise walk suffices whatever the order of insertion.
// Passing both ends makes different sizes unequal, and the values are compared through their
// pointers, by content.
bool operator==(const Value::Dict& a, const Value::Dict& b) {
  return std::equal(
      a.storage_.begin(), a.storage_.end(), b.storage_.begin(), b.storage_.end(),
      [](const auto& x, const auto& y) { return x.first == y.first && *x.second == *y.second; });
}

// Value::List ---------------------------------------------------------------------------------

Value::List::List() = default;
Value::List::List(List&&) noexcept = default;
// Goes through a temporary for the same reason as the Dict assignment: `other` may sit inside an
// element that the assignment destroys.
Value::List& Value::List::operator=(List&& other) noexcept {
  Storage taken = std::move(other.storage_);
  storage_ = std::move(taken);
  return *this;
}
Value::List::~List() = default;

// Reserving first avoids regrowth while the elements are cloned one by one.
Value::List Value::List::Clone() const {
  List copy;
  copy.storage_.reserve(storage_.size());
  for (const Value& value : storage_)
    copy.storage_.push_back(value.Clone());
  return copy;
}

// An index out of range fails the CHECK instead of reading past the end; on an empty list every
// index does.
const Value& Value::List::operator[](size_t index) const {
  CHECK_LT(index, storage_.size());
  return storage_[index];
}

Value& Value::List::operator[](size_t index) {
  CHECK_LT(index, storage_.size());
  return storage_[index];
}

// An empty list fails the CHECK, as the container's own front() is undefined there. The three
// accessors below keep the same rule.
const Value& Value::List::front() const {
  CHECK(!storage_.empty());
  return storage_.front();
}

Value& Value::List::front() {
  CHECK(!storage_.empty());
  return storage_.front();
}

const Value& Value::List::back() const {
  CHECK(!storage_.empty());
  return storage_.back();
}

Value& Value::List::back() {
  CHECK(!storage_.empty());
  return storage_.back();
}

void Value::List::clear() {
  storage_.clear();
}

void Value::List::reserve(size_t capacity) {
  storage_.reserve(capacity);
}

// Elements are held directly in the list, unlike Dict entries, so growth can move them. References
// and iterators taken earlier must be fetched again after an append unless the capacity was
// reserved.
void Value::List::Append(Value&& value) {
  storage_.push_back(std::move(value));
}
// The typed overloads construct the element in place with the Value constructor for that type, so
// an int stays an integer and a bool a boolean.
void Value::List::Append(bool value) {
  storage_.emplace_back(value);
}
void Value::List::Append(int value) {
  storage_.emplace_back(value);
}
void Value::List::Append(double value) {
  storage_.emplace_back(value);
}
void Value::List::Append(std::string_view value) {
  storage_.emplace_back(value);
}
void Value::List::Append(const char* value) {
  storage_.emplace_back(value);
}
void Value::List::Append(std::string&& value) {
  storage_.emplace_back(std::move(value));
}
void Value::List::Append(BlobStorage&& value) {
  storage_.emplace_back(std::move(value));
}
void Value::List::Append(Dict&& value) {
  storage_.emplace_back(std::move(value));
}
void Value::List::Append(List&& value) {
  storage_.emplace_back(std::move(value));
}

// Returns the position of the new element; iterators at or after the old position are no longer
// usable.
Value::List::iterator Value::List::Insert(const_iterator position, Value&& value) {
  return storage_.insert(position, std::move(value));
}

// Returns the element after the erased one. A loop that erases must continue from that result
// rather than from its old iterator.
Value::List::iterator Value::List::erase(const_iterator position) {
  return storage_.erase(position);
}

Value::List::iterator Value::List::erase(const_iterator first, const_iterator last) {
  return storage_.erase(first, last);
}

// Removes every element equal to `value` and returns how many there were, 0 when none matched.
// Equality is by type and content, so integer 1 does not remove double 1.0.
size_t Value::List::EraseValue(const Value& value) {
  return std::erase(storage_, value);
}

// A linear search with deep comparison, so its cost grows with the size of the elements as well as
// their number.
bool Value::List::contains(const Value& value) const {
  return std::find(storage_.begin(), storage_.end(), value) != storage_.end();
}

bool operator==(const Value::List& a, const Value::List& b) {
  return a.storage_ == b.storage_;
}

// Value ---------------------------------------------------------------------------------------

Value::Value() noexcept = default;

// Gives the zero or empty value of the type: false, 0, 0.0, or an empty string, blob, dictionary
// or list. NONE keeps what default construction set.
Value::Value(Type type) {
  switch (type) {
    case Type::NONE:
      break;
    case Type::BOOLEAN:
      data_.emplace<bool>(false);
      break;
    case Type::INTEGER:
      data_.emplace<int>(0);
      break;
    case Type::DOUBLE:
      data_.emplace<double>(0.0);
      break;
    case Type::STRING:
      data_.emplace<std::string>();
      break;
    case Type::BINARY:
      data_.emplace<BlobStorage>();
      break;
    case Type::DICT:
      data_.emplace<Dict>();
      break;
    case Type::LIST:
      data_.emplace<List>();
      break;
  }
}

// Naming the alternative in each constructor fixes the stored type, leaving nothing to the
// variant's own choice among convertible types.
Value::Value(bool value) : data_(std::in_place_type<bool>, value) {}
Value::Value(int value) : data_(std::in_place_type<int>, value) {}
Value::Value(double value) : data_(std::in_place_type<double>, value) {}
Value::Value(std::string_view value) : data_(std::in_place_type<std::string>, value) {}
// Needs a non-null, NUL-terminated string; text after an embedded NUL is lost, which the
// string_view constructor would keep.
Value::Value(const char* value) : Value(std::string_view(value)) {}
Value::Value(std::string&& value) noexcept
    : data_(std::in_place_type<std::string>, std::move(value)) {}
Value::Value(const BlobStorage& value) : data_(std::in_place_type<BlobStorage>, value) {}
Value::Value(BlobStorage&& value) noexcept
    : data_(std::in_place_type<BlobStorage>, std::move(value)) {}
Value::Value(Dict&& value) noexcept : data_(std::in_place_type<Dict>, std::move(value)) {}
Value::Value(List&& value) noexcept : data_(std::in_place_type<List>, std::move(value)) {}

Value::Value(Value&&) noexcept = default;
// `other` may be a descendant of this value, as when a dictionary is replaced by its own child.
// Taking its data out first keeps that data alive while the old tree is destroyed. Assigning a
// value to itself also leaves it intact.
Value& Value::operator=(Value&& other) noexcept {
  auto taken = std::move(other.data_);
  data_ = std::move(taken);
  return *this;
}
Value::~Value() = default;

// Scalars, strings and blobs are copied here; dictionaries and lists clone their children, which
// come back to this method, so the recursion is as deep as the tree.
Value Value::Clone() const {
  switch (type()) {
    case Type::NONE:
      return Value();
    case Type::BOOLEAN:
      return Value(std::get<bool>(data_));
    case Type::INTEGER:
      return Value(std::get<int>(data_));
    case Type::DOUBLE:
      return Value(std::get<double>(data_));
    case Type::STRING:
      // The string_view constructor makes a fresh copy of the text.
      return Value(std::string_view(std::get<std::string>(data_)));
    case Type::BINARY:
      return Value(std::get<BlobStorage>(data_));
    case Type::DICT:
      return Value(std::get<Dict>(data_).Clone());
    case Type::LIST:
      return Value(std::get<List>(data_).Clone());
  }
  NOTREACHED();
  return Value();
}

// Supplies the text for the failed type checks below, which thus name the type actually held.
const char* Value::GetTypeName(Type type) {
  switch (type) {
    case Type::NONE:
      return "none";
    case Type::BOOLEAN:
      return "boolean";
    case Type::INTEGER:
      return "integer";
    case Type::DOUBLE:
      return "double";
    case Type::STRING:
      return "string";
    case Type::BINARY:
      return "binary";
    case Type::DICT:
      return "dictionary";
    case Type::LIST:
      return "list";
  }
  return "unknown";
}

std::optional<bool> Value::GetIfBool() const {
  if (const bool* value = std::get_if<bool>(&data_))
    return *value;
  return std::nullopt;
}

// Never converts: a double holding 7.0 yields nothing, although the reverse direction is allowed
// in GetIfDouble().
std::optional<int> Value::GetIfInt() const {
  if (const int* value = std::get_if<int>(&data_))
    return *value;
  return std::nullopt;
}

// The one lenient accessor: an integer 7 is answered as 7.0, so callers reading a number need not
// care whether it was stored with a fraction.
std::optional<double> Value::GetIfDouble() const {
  if (const double* value = std::get_if<double>(&data_))
    return *value;
  if (const int* value = std::get_if<int>(&data_))
    return static_cast<double>(*value);
  return std::nullopt;
}

// The pointers returned by this group lead into the value itself and are good only until it is
// assigned to, moved from or destroyed.
const std::string* Value::GetIfString() const {
  return std::get_if<std::string>(&data_);
}
std::string* Value::GetIfString() {
  return std::get_if<std::string>(&data_);
}
const Value::BlobStorage* Value::GetIfBlob() const {
  return std::get_if<BlobStorage>(&data_);
}
const Value::Dict* Value::GetIfDict() const {
  return std::get_if<Dict>(&data_);
}
Value::Dict* Value::GetIfDict() {
  return std::get_if<Dict>(&data_);
}
const Value::List* Value::GetIfList() const {
  return std::get_if<List>(&data_);
}
Value::List* Value::GetIfList() {
  return std::get_if<List>(&data_);
}

// For callers that already know the type. On a mismatch the CHECK fails, with the held type's name
// in its message.
bool Value::GetBool() const {
  CHECK(is_bool()) << GetTypeName(type());
  return std::get<bool>(data_);
}

int Value::GetInt() const {
  CHECK(is_int()) << GetTypeName(type());
  return std::get<int>(data_);
}

// Built on GetIfDouble() so that integers pass here as well; a plain type check would refuse them.
double Value::GetDouble() const {
  std::optional<double> value = GetIfDouble();
  CHECK(value.has_value()) << GetTypeName(type());
  return *value;
}

const std::string& Value::GetString() const {
  CHECK(is_string()) << GetTypeName(type());
  return std::get<std::string>(data_);
}

std::string& Value::GetString() {
  CHECK(is_string()) << GetTypeName(type());
  return std::get<std::string>(data_);
}

const Value::BlobStorage& Value::GetBlob() const {
  CHECK(is_blob()) << GetTypeName(type());
  return std::get<BlobStorage>(data_);
}

const Value::Dict& Value::GetDict() const {
  CHECK(is_dict()) << GetTypeName(type());
  return std::get<Dict>(data_);
}

Value::Dict& Value::GetDict() {
  CHECK(is_dict()) << GetTypeName(type());
  return std::get<Dict>(data_);
}

const Value::List& Value::GetList() const {
  CHECK(is_list()) << GetTypeName(type());
  return std::get<List>(data_);
}

Value::List& Value::GetList() {
  CHECK(is_list()) << GetTypeName(type());
  return std::get<List>(data_);
}

// Callable only on an rvalue, as in `std::move(value).TakeString()`, which makes the emptying
// visible at the call. The wrong type fails the CHECK in GetString(). The value keeps its string
// type, with moved-from content.
std::string Value::TakeString() && {
  return std::move(GetString());
}

Value::Dict Value::TakeDict() && {
  return std::move(GetDict());
}

Value::List Value::TakeList() && {
  return std::move(GetList());
}

bool operator==(const Value& a, const Value& b) {
  return a.data_ == b.data_;
}

std::string Value::DebugString() const {
  std::string json;
  JSONWriter::WriteWithOptions(
      *this, JSONWriter::OPTIONS_PRETTY_PRINT | JSONWriter::OPTIONS_OMIT_BINARY_VALUES, &json);
  return json;
}

std::ostream& operator<<(std::ostream& out, const Value& value) {
  return out << value.DebugString();
}

// A Value can only take over a dictionary by move, so printing clones it first; for large trees
// that is a full deep copy.
std::ostream& operator<<(std::ostream& out, const Value::Dict& dict) {
  return out << Value(dict.Clone());
}

std::ostream& operator<<(std::ostream& out, const Value::List& list) {
  return out << Value(list.Clone());
}

std::ostream& operator<<(std::ostream& out, Value::Type type) {
  return out << Value::GetTypeName(type);
}

}  // namespace base
