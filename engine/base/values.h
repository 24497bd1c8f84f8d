// The engine's generic value: the in-memory form of JSON documents (preferences, local state, the
// application archive's index) and of the loosely typed records that cross from native code into
// scripts and back.
//
// A `Value` is one of NONE, BOOLEAN, INTEGER (32-bit signed), DOUBLE, STRING (UTF-8), BINARY,
// DICT or LIST. `Value::Dict` maps UTF-8 keys to values and always iterates its keys in ascending
// byte order; `Value::List` is an ordered sequence. Containers own their elements; copying is
// explicit (`Clone()`), moving is cheap.
//
// Thread-safety: a value is a plain object with no internal locking. Any thread may use a value
// it owns; a value shared between threads must not be written while others read it.
#ifndef ENGINE_BASE_VALUES_H_
#define ENGINE_BASE_VALUES_H_

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace base {

class Value {
 public:
  enum class Type : unsigned char {
    NONE = 0,
    BOOLEAN,
    INTEGER,
    DOUBLE,
    STRING,
    BINARY,
    DICT,
    LIST
  };
  using BlobStorage = std::vector<uint8_t>;

  class Dict;
  class List;

  // Walks a `Dict` in ascending byte order of its keys, yielding (key, value) pairs of
  // references. `ValueRef` is `Value&` or `const Value&`.
  template <typename MapIterator, typename ValueRef>
  class DictIterator {
   public:
    // Dereferencing yields a pair by value, so only the C++20 concept can claim bidirectional.
    using iterator_concept = std::bidirectional_iterator_tag;
    using iterator_category = std::input_iterator_tag;
    using value_type = std::pair<const std::string&, ValueRef>;
    using difference_type = std::ptrdiff_t;
    using reference = value_type;

    // A pointer-like holder so that `it->first` works on a pair of references.
    class pointer {
     public:
      explicit pointer(value_type pair) : pair_(pair) {}
      const value_type* operator->() const { return &pair_; }

     private:
      value_type pair_;
    };

    DictIterator() = default;
    explicit DictIterator(MapIterator it) : it_(it) {}
    // Lets a mutable iterator convert to a const one.
    template <typename OtherMapIterator, typename OtherValueRef>
    DictIterator(const DictIterator<OtherMapIterator, OtherValueRef>& other)  // NOLINT
        : it_(other.map_iterator()) {}

    reference operator*() const { return {it_->first, *it_->second}; }
    pointer operator->() const { return pointer(**this); }
    DictIterator& operator++() {
      ++it_;
      return *this;
    }
    DictIterator operator++(int) { return DictIterator(it_++); }
    DictIterator& operator--() {
      --it_;
      return *this;
    }
    DictIterator operator--(int) { return DictIterator(it_--); }
    friend bool operator==(const DictIterator& a, const DictIterator& b) { return a.it_ == b.it_; }

    MapIterator map_iterator() const { return it_; }

   private:
    MapIterator it_{};
  };

  // A dictionary of values keyed by UTF-8 text, ordered by ascending byte order of the keys.
  class Dict {
   private:
    // Elements live behind pointers so that a `Value*` handed out by Find/Set stays valid while
    // other keys are added or removed.
    using Storage = std::map<std::string, std::unique_ptr<Value>, std::less<>>;

   public:
    using iterator = DictIterator<Storage::iterator, Value&>;
    using const_iterator = DictIterator<Storage::const_iterator, const Value&>;

    Dict();
    Dict(Dict&&) noexcept;
    Dict& operator=(Dict&&) noexcept;
    Dict(const Dict&) = delete;
    Dict& operator=(const Dict&) = delete;
    ~Dict();

    Dict Clone() const;

    bool empty() const { return storage_.empty(); }
    size_t size() const { return storage_.size(); }
    iterator begin() { return iterator(storage_.begin()); }
    iterator end() { return iterator(storage_.end()); }
    const_iterator begin() const { return const_iterator(storage_.begin()); }
    const_iterator end() const { return const_iterator(storage_.end()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    bool contains(std::string_view key) const;
    void clear();

    // Look-ups by one key. The typed forms return nothing (nullopt or nullptr) when the key is
    // absent or holds another type; FindDouble also answers for an INTEGER. Returned pointers
    // stay valid until that key is removed or replaced, or the dictionary is destroyed.
    const Value* Find(std::string_view key) const;
    Value* Find(std::string_view key);
    std::optional<bool> FindBool(std::string_view key) const;
    std::optional<int> FindInt(std::string_view key) const;
    std::optional<double> FindDouble(std::string_view key) const;
    const std::string* FindString(std::string_view key) const;
    std::string* FindString(std::string_view key);
    const BlobStorage* FindBlob(std::string_view key) const;
    const Dict* FindDict(std::string_view key) const;
    Dict* FindDict(std::string_view key);
    const List* FindList(std::string_view key) const;
    List* FindList(std::string_view key);

    // Stores `value` under `key`, replacing any earlier value, and returns the stored value.
    Value* Set(std::string_view key, Value&& value);
    Value* Set(std::string_view key, bool value);
    Value* Set(std::string_view key, int value);
    Value* Set(std::string_view key, double value);
    Value* Set(std::string_view key, std::string_view value);
    Value* Set(std::string_view key, const char* value);
    Value* Set(std::string_view key, std::string&& value);
    Value* Set(std::string_view key, BlobStorage&& value);
    Value* Set(std::string_view key, Dict&& value);
    Value* Set(std::string_view key, List&& value);
    // Not a value: without this, a pointer would silently become a BOOLEAN.
    template <typename T>
    Value* Set(std::string_view key, const T* value) = delete;

    // Returns whether the key was present.
    bool Remove(std::string_view key);
    // Removes the key and hands its value over, or returns nullopt when absent.
    std::optional<Value> Extract(std::string_view key);

    // Look-ups and stores by a path of keys joined with '.' ("intl.app_locale"): every component
    // but the last names a nested dictionary. A key that itself holds a '.' cannot be reached
    // this way; use the single-key forms.
    const Value* FindByDottedPath(std::string_view path) const;
    Value* FindByDottedPath(std::string_view path);
    std::optional<bool> FindBoolByDottedPath(std::string_view path) const;
    std::optional<int> FindIntByDottedPath(std::string_view path) const;
    std::optional<double> FindDoubleByDottedPath(std::string_view path) const;
    const std::string* FindStringByDottedPath(std::string_view path) const;
    const Dict* FindDictByDottedPath(std::string_view path) const;
    Dict* FindDictByDottedPath(std::string_view path);
    const List* FindListByDottedPath(std::string_view path) const;
    List* FindListByDottedPath(std::string_view path);
    // Creates missing intermediate dictionaries. Returns the stored value, or nullptr (leaving
    // the dictionary unchanged) when an intermediate component holds something other than a
    // dictionary: replacing it would silently drop data.
    Value* SetByDottedPath(std::string_view path, Value&& value);
    // Returns whether the value was present. Intermediate dictionaries are kept even when this
    // leaves them empty.
    bool RemoveByDottedPath(std::string_view path);

    friend bool operator==(const Dict& a, const Dict& b);

   private:
    Storage storage_;
  };

  // An ordered sequence of values.
  class List {
   private:
    using Storage = std::vector<Value>;

   public:
    using iterator = Storage::iterator;
    using const_iterator = Storage::const_iterator;
    using value_type = Value;

    List();
    List(List&&) noexcept;
    List& operator=(List&&) noexcept;
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List();

    List Clone() const;

    bool empty() const { return storage_.empty(); }
    size_t size() const { return storage_.size(); }
    iterator begin() { return storage_.begin(); }
    iterator end() { return storage_.end(); }
    const_iterator begin() const { return storage_.begin(); }
    const_iterator end() const { return storage_.end(); }
    const_iterator cbegin() const { return storage_.cbegin(); }
    const_iterator cend() const { return storage_.cend(); }
    // An index out of range is a fatal check failure.
    const Value& operator[](size_t index) const;
    Value& operator[](size_t index);
    const Value& front() const;
    Value& front();
    const Value& back() const;
    Value& back();
    void clear();
    void reserve(size_t capacity);

    void Append(Value&& value);
    void Append(bool value);
    void Append(int value);
    void Append(double value);
    void Append(std::string_view value);
    void Append(const char* value);
    void Append(std::string&& value);
    void Append(BlobStorage&& value);
    void Append(Dict&& value);
    void Append(List&& value);
    template <typename T>
    void Append(const T* value) = delete;

    iterator Insert(const_iterator position, Value&& value);
    iterator erase(const_iterator position);
    iterator erase(const_iterator first, const_iterator last);
    // Removes every element equal to `value`; returns how many were removed.
    size_t EraseValue(const Value& value);
    bool contains(const Value& value) const;

    friend bool operator==(const List& a, const List& b);

   private:
    Storage storage_;
  };

  // NONE.
  Value() noexcept;
  // The empty or zero value of `type`.
  explicit Value(Type type);
  explicit Value(bool value);
  explicit Value(int value);
  explicit Value(double value);
  explicit Value(std::string_view value);
  explicit Value(const char* value);
  explicit Value(std::string&& value) noexcept;
  explicit Value(const BlobStorage& value);
  explicit Value(BlobStorage&& value) noexcept;
  explicit Value(Dict&& value) noexcept;
  explicit Value(List&& value) noexcept;
  template <typename T>
  explicit Value(const T* value) = delete;
  explicit Value(std::nullptr_t) = delete;

  Value(Value&&) noexcept;
  Value& operator=(Value&&) noexcept;
  Value(const Value&) = delete;
  Value& operator=(const Value&) = delete;
  ~Value();

  // A deep copy.
  Value Clone() const;

  Type type() const { return static_cast<Type>(data_.index()); }
  // "none", "boolean", "integer", "double", "string", "binary", "dictionary", "list".
  static const char* GetTypeName(Type type);

  bool is_none() const { return type() == Type::NONE; }
  bool is_bool() const { return type() == Type::BOOLEAN; }
  bool is_int() const { return type() == Type::INTEGER; }
  bool is_double() const { return type() == Type::DOUBLE; }
  bool is_string() const { return type() == Type::STRING; }
  bool is_blob() const { return type() == Type::BINARY; }
  bool is_dict() const { return type() == Type::DICT; }
  bool is_list() const { return type() == Type::LIST; }

  // Typed access that answers nothing for another type. GetIfDouble also answers for an
  // INTEGER, converted.
  std::optional<bool> GetIfBool() const;
  std::optional<int> GetIfInt() const;
  std::optional<double> GetIfDouble() const;
  const std::string* GetIfString() const;
  std::string* GetIfString();
  const BlobStorage* GetIfBlob() const;
  const Dict* GetIfDict() const;
  Dict* GetIfDict();
  const List* GetIfList() const;
  List* GetIfList();

  // Typed access for callers that know the type: another type is a fatal check failure.
  // GetDouble also accepts an INTEGER.
  bool GetBool() const;
  int GetInt() const;
  double GetDouble() const;
  const std::string& GetString() const;
  std::string& GetString();
  const BlobStorage& GetBlob() const;
  const Dict& GetDict() const;
  Dict& GetDict();
  const List& GetList() const;
  List& GetList();

  // Hand the contents over (fatal check failure for another type); the value is left empty of
  // that type.
  std::string TakeString() &&;
  Dict TakeDict() &&;
  List TakeList() &&;

  // Equal when of the same type with equal contents: INTEGER 1 and DOUBLE 1.0 differ.
  friend bool operator==(const Value& a, const Value& b);

  // Pretty-printed JSON with binary values left out, for logs and test failures.
  std::string DebugString() const;

 private:
  // The alternatives are in `Type` order so that index() is the type.
  std::variant<std::monostate, bool, int, double, std::string, BlobStorage, Dict, List> data_;
};

std::ostream& operator<<(std::ostream& out, const Value& value);
std::ostream& operator<<(std::ostream& out, const Value::Dict& dict);
std::ostream& operator<<(std::ostream& out, const Value::List& list);
std::ostream& operator<<(std::ostream& out, Value::Type type);

}  // namespace base

#endif  // ENGINE_BASE_VALUES_H_
