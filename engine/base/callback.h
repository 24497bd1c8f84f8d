// Once and repeating callbacks, and BindOnce/BindRepeating.
//
// OnceCallback<R(Args...)> is move-only and runs at most once (Run consumes it).
// RepeatingCallback<R(Args...)> is copyable; copies share one bound state.
// Bind*(functor, bound...) binds leading arguments of a function, a method (the receiver first:
// a raw pointer or a WeakPtr) or a lambda. A method bound to a WeakPtr whose target is gone does
// not run (only allowed for methods that return void), and the callback reports IsCancelled().
//
// Threading: a callback may be moved between threads; its bound state is destroyed on the thread
// that drops the last reference, so bind nothing that must die on a particular thread without
// taking care of it.
#ifndef ENGINE_BASE_CALLBACK_H_
#define ENGINE_BASE_CALLBACK_H_

#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/weak_ptr.h"

namespace base {

// Declared early because FunctorTraits below is specialised for both callback types before they
// are defined.
template <typename Signature>
class OnceCallback;
template <typename Signature>
class RepeatingCallback;

namespace internal {

// The type-erased interface between a callback and what it runs. It depends only on the signature,
// so callbacks with different functors and bound values share one type.
template <typename R, typename... Args>
class CallbackState {
 public:
  virtual ~CallbackState() = default;
  virtual R Run(Args&&... args) = 0;
  virtual bool IsCancelled() const { return false; }
};

// kOnce: the state runs at most once, so the functor and bound values may be moved out.
template <bool kOnce, typename R, typename F, typename... Args>
class FunctorState final : public CallbackState<R, Args...> {
 public:
  explicit FunctorState(F functor) : functor_(std::move(functor)) {}
  R Run(Args&&... args) override {
    if constexpr (kOnce)
      return std::invoke(std::move(functor_), std::forward<Args>(args)...);
    else
      return std::invoke(functor_, std::forward<Args>(args)...);
  }

 private:
  F functor_;
};

// Carries a parameter pack as a single type, so that it can be trimmed and later unpacked by
// deduction.
template <typename... Types>
struct TypeList {};

// Removes the first N types, one per step: DropTypes<1, TypeList<int, char>> gives TypeList<char>.
// This primary template ends the recursion at N = 0. It also takes an empty list with N left over,
// so surplus bound arguments are not caught here but when the functor call fails to compile.
template <size_t N, typename List>
struct DropTypes {
  using Type = List;
};
template <size_t N, typename First, typename... Rest>
requires(N > 0) struct DropTypes<N, TypeList<First, Rest...>> {
  using Type = typename DropTypes<N - 1, TypeList<Rest...>>::Type;
};

// Finds a functor's return type and parameters. It has no general definition, so a functor whose
// signature cannot be deduced, such as a generic lambda, does not compile.
template <typename Functor, typename = void>
struct FunctorTraits;

template <typename R, typename... Params>
struct FunctorTraits<R (*)(Params...)> {
  using ReturnType = R;
  using Parameters = TypeList<Params...>;
  static constexpr bool kIsMethod = false;
};
template <typename R, typename... Params>
struct FunctorTraits<R(Params...)> : FunctorTraits<R (*)(Params...)> {};
// The receiver counts as the first parameter, so binding it drops one type like any other
// argument: void (C::*)(int) has the parameters C*, int, and binding the receiver leaves int.
template <typename R, typename C, typename... Params>
struct FunctorTraits<R (C::*)(Params...)> {
  using ReturnType = R;
  using Parameters = TypeList<C*, Params...>;
  static constexpr bool kIsMethod = true;
};
template <typename R, typename C, typename... Params>
struct FunctorTraits<R (C::*)(Params...) const> {
  using ReturnType = R;
  using Parameters = TypeList<const C*, Params...>;
  static constexpr bool kIsMethod = true;
};
template <typename R, typename... Params>
struct FunctorTraits<OnceCallback<R(Params...)>> {
  using ReturnType = R;
  using Parameters = TypeList<Params...>;
  static constexpr bool kIsMethod = false;
};
template <typename R, typename... Params>
struct FunctorTraits<RepeatingCallback<R(Params...)>> {
  using ReturnType = R;
  using Parameters = TypeList<Params...>;
  static constexpr bool kIsMethod = false;
};

// Reads the signature of a lambda's operator() but leaves the closure class out of the parameters,
// because the lambda is the functor itself and not a receiver to be bound.
template <typename Method>
struct LambdaTraits;
template <typename R, typename C, typename... Params>
struct LambdaTraits<R (C::*)(Params...) const> {
  using ReturnType = R;
  using Parameters = TypeList<Params...>;
  static constexpr bool kIsMethod = false;
};
template <typename R, typename C, typename... Params>
struct LambdaTraits<R (C::*)(Params...)> : LambdaTraits<R (C::*)(Params...) const> {};
template <typename F>
struct FunctorTraits<F, std::void_t<decltype(&F::operator())>>
    : LambdaTraits<decltype(&F::operator())> {};

// Calls a callback when the functor is itself a callback, so that callbacks can be bound too.
template <bool kOnce, typename F, typename... Args>
decltype(auto) InvokeFunctor(F& functor, Args&&... args) {
  // The nested tag types identify callbacks, which have Run() instead of operator() and so cannot
  // go through std::invoke. A once callback must be moved, since its Run() accepts only an rvalue.
  if constexpr (requires { typename F::IsOnceCallback; })
    return std::move(functor).Run(std::forward<Args>(args)...);
  else if constexpr (requires { typename F::IsRepeatingCallback; })
    return functor.Run(std::forward<Args>(args)...);
  else if constexpr (kOnce)
    return std::invoke(std::move(functor), std::forward<Args>(args)...);
  else
    return std::invoke(functor, std::forward<Args>(args)...);
}

// A once callback hands its bound values over (so move-only values work); a repeating one lends
// them.
template <bool kOnce, typename T>
decltype(auto) UnwrapBound(T& value) {
  if constexpr (kOnce)
    return std::move(value);
  else
    return static_cast<T&>(value);
}

// Looks at the first bound argument alone: a WeakPtr in a later position is passed on as an
// ordinary value and cancels nothing. With nothing bound the answer is false.
template <typename... Bound>
struct FirstIsWeakPtr : std::false_type {};
template <typename First, typename... Rest>
struct FirstIsWeakPtr<First, Rest...> : IsWeakPtr<First> {};

template <bool kOnce, typename R, typename F, typename BoundTuple, typename Unbound>
class BindState;

template <bool kOnce, typename R, typename F, typename... Bound, typename... Unbound>
class BindState<kOnce, R, F, std::tuple<Bound...>, TypeList<Unbound...>> final
    : public CallbackState<R, Unbound...> {
 public:
  template <typename Functor, typename... BoundArgs>
  explicit BindState(Functor&& functor, BoundArgs&&... bound)
      : functor_(std::forward<Functor>(functor)), bound_(std::forward<BoundArgs>(bound)...) {}

  // The tuple holds references to the arguments, not copies, and lives only for this call. The two
  // index sequences let Call() expand the bound and the unbound values side by side.
  R Run(Unbound&&... args) override {
    auto unbound = std::forward_as_tuple(std::forward<Unbound>(args)...);
    return Call(std::index_sequence_for<Bound...>{}, std::index_sequence_for<Unbound...>{},
                unbound);
  }

  bool IsCancelled() const override {
    if constexpr (FirstIsWeakPtr<Bound...>::value)
      return !std::get<0>(bound_);
    else
      return false;
  }

 private:
  template <size_t... B, size_t... U, typename Tuple>
  R Call(std::index_sequence<B...>, std::index_sequence<U...>, Tuple& unbound) {
    if constexpr (FirstIsWeakPtr<Bound...>::value) {
      static_assert(std::is_void_v<R>, "methods bound to a WeakPtr must return void");
      // The target is looked up at each run, not when binding. If it is gone the call ends
      // quietly, which is why R must be void: there would be no value to return.
      auto* receiver = std::get<0>(bound_).get();
      if (!receiver)
        return;
      // One index fewer, because the WeakPtr in slot 0 has become the receiver. With a WeakPtr and
      // 7 bound, the sequence is just 0, and get<B + 1> reads the 7 from slot 1.
      CallOnReceiver(receiver, std::make_index_sequence<sizeof...(B) - 1>{},
                     std::index_sequence<U...>{}, unbound);
    } else {
      // std::get on the named tuple gives lvalues; the forward restores each argument's own
      // category, so a move-only argument can still be moved into the functor.
      return InvokeFunctor<kOnce>(
          functor_, UnwrapBound<kOnce>(std::get<B>(bound_))...,
          std::forward<std::tuple_element_t<U, Tuple>>(std::get<U>(unbound))...);
    }
  }

  template <typename Receiver, size_t... B, size_t... U, typename Tuple>
  void CallOnReceiver(Receiver* receiver,
                      std::index_sequence<B...>,
                      std::index_sequence<U...>,
                      Tuple& unbound) {
    std::invoke(functor_, receiver, UnwrapBound<kOnce>(std::get<B + 1>(bound_))...,
                std::forward<std::tuple_element_t<U, Tuple>>(std::get<U>(unbound))...);
  }

  F functor_;
  // Decayed copies made when binding, so changes to the caller's variable do not reach them. Bind
  // a pointer or std::ref to share an object.
  std::tuple<Bound...> bound_;
};

}  // namespace internal

template <typename R, typename... Args>
class OnceCallback<R(Args...)> {
 public:
  using IsOnceCallback = void;
  using ReturnType = R;

  OnceCallback() = default;
  OnceCallback(std::nullptr_t) {}
  // Takes plain callables only. Another OnceCallback goes to the move constructor and a
  // RepeatingCallback to the conversion below, which keeps the existing state instead of wrapping
  // it in a second one.
  template <typename F>
  requires(!std::is_same_v<std::decay_t<F>, OnceCallback> &&
           !requires { typename std::decay_t<F>::IsRepeatingCallback; } &&
           std::is_invocable_r_v<R, std::decay_t<F>, Args...>)
      OnceCallback(F&& functor)  // NOLINT: lambdas convert implicitly, like std::function.
      : state_(std::make_shared<internal::FunctorState<true, R, std::decay_t<F>, Args...>>(
            std::forward<F>(functor))) {}
  // Shares the repeating callback's state, which was built with kOnce false: running it lends the
  // bound values rather than moving them out, so other copies of the repeating callback still work
  // afterwards.
  OnceCallback(RepeatingCallback<R(Args...)> other) : state_(std::move(other.state_)) {}
  explicit OnceCallback(std::shared_ptr<internal::CallbackState<R, Args...>> state)
      : state_(std::move(state)) {}

  OnceCallback(OnceCallback&&) noexcept = default;
  OnceCallback& operator=(OnceCallback&&) noexcept = default;
  OnceCallback(const OnceCallback&) = delete;
  OnceCallback& operator=(const OnceCallback&) = delete;

  R Run(Args... args) && {
    CHECK(state_) << "running a null callback ";
    // Emptied before the functor runs, so a second Run() meets the CHECK, and the functor may
    // reassign or destroy this callback. The local reference keeps the bound values alive until
    // the call returns.
    std::shared_ptr<internal::CallbackState<R, Args...>> state = std::move(state_);
    return state->Run(std::forward<Args>(args)...);
  }

  // Tells whether there is a state, not whether its functor can be called: binding a null function
  // pointer still gives a callback that is not null.
  bool is_null() const { return !state_; }
  explicit operator bool() const { return !is_null(); }
  void Reset() { state_.reset(); }
  bool IsCancelled() const { return state_ && state_->IsCancelled(); }

 private:
  template <typename Signature>
  friend class RepeatingCallback;
  // Shared rather than unique ownership, because a state taken over from a RepeatingCallback may
  // have other owners.
  std::shared_ptr<internal::CallbackState<R, Args...>> state_;
};

template <typename R, typename... Args>
class RepeatingCallback<R(Args...)> {
 public:
  using IsRepeatingCallback = void;
  using ReturnType = R;

  RepeatingCallback() = default;
  RepeatingCallback(std::nullptr_t) {}
  // The functor must be callable as an lvalue, since it stays in the state for the next run. A
  // once callback is refused because one run would use it up.
  template <typename F>
  requires(!std::is_same_v<std::decay_t<F>, RepeatingCallback> &&
           !requires { typename std::decay_t<F>::IsOnceCallback; } &&
           std::is_copy_constructible_v<std::decay_t<F>> &&
           std::is_invocable_r_v<R, std::decay_t<F>&, Args...>)
      RepeatingCallback(F&& functor)  // NOLINT: lambdas convert implicitly, like std::function.
      : state_(std::make_shared<internal::FunctorState<false, R, std::decay_t<F>, Args...>>(
            std::forward<F>(functor))) {}
  explicit RepeatingCallback(std::shared_ptr<internal::CallbackState<R, Args...>> state)
      : state_(std::move(state)) {}

  R Run(Args... args) const {
    CHECK(state_) << "running a null callback ";
    return state_->Run(std::forward<Args>(args)...);
  }

  bool is_null() const { return !state_; }
  explicit operator bool() const { return !is_null(); }
  // Drops this copy's reference only; other copies keep the state and can still run.
  void Reset() { state_.reset(); }
  bool IsCancelled() const { return state_ && state_->IsCancelled(); }
  // Compares identity, not content: copies are equal, two separate binds of the same function are
  // not, and two null callbacks are.
  bool operator==(const RepeatingCallback& other) const { return state_ == other.state_; }

 private:
  template <typename Signature>
  friend class OnceCallback;
  // Copies share this state, so what a mutable lambda changes in one run is seen by later runs
  // through any copy.
  std::shared_ptr<internal::CallbackState<R, Args...>> state_;
};

using OnceClosure = OnceCallback<void()>;
using RepeatingClosure = RepeatingCallback<void()>;

namespace internal {

// Works out the callback's signature from what is left unbound. For void (*)(void*) with one bound
// argument, dropping one type leaves an empty list, and the result is OnceCallback<void()>, a
// OnceClosure.
template <bool kOnce, template <typename> class Callback, typename F, typename... Bound>
auto MakeBound(F&& functor, Bound&&... bound) {
  using Functor = std::decay_t<F>;
  using Traits = FunctorTraits<Functor>;
  using R = typename Traits::ReturnType;
  using Unbound = typename DropTypes<sizeof...(Bound), typename Traits::Parameters>::Type;
  using State = BindState<kOnce, R, Functor, std::tuple<std::decay_t<Bound>...>, Unbound>;
  auto state = std::make_shared<State>(std::forward<F>(functor), std::forward<Bound>(bound)...);
  // Called on the spot with an empty TypeList, only so that the compiler deduces Params from it.
  // The state is converted to its signature-only base here, which hides the functor and bound
  // types.
  return [&]<typename... Params>(TypeList<Params...>) {
    return Callback<R(Params...)>(std::shared_ptr<CallbackState<R, Params...>>(std::move(state)));
  }(Unbound{});
}

}  // namespace internal

template <typename F, typename... Bound>
auto BindOnce(F&& functor, Bound&&... bound) {
  return internal::MakeBound<true, OnceCallback>(std::forward<F>(functor),
                                                 std::forward<Bound>(bound)...);
}

// Bound values are lent as lvalues on every run, so a functor that takes a move-only type by value
// does not compile here; let it take a reference, or use BindOnce.
template <typename F, typename... Bound>
auto BindRepeating(F&& functor, Bound&&... bound) {
  return internal::MakeBound<false, RepeatingCallback>(std::forward<F>(functor),
                                                       std::forward<Bound>(bound)...);
}

// A callback that does nothing, for APIs that require one.
inline void DoNothing() {}

}  // namespace base

#endif  // ENGINE_BASE_CALLBACK_H_
