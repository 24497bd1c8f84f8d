// ContentsPermissionHelper: turns a page's requests (full screen, media access, notifications,
// pointer lock, keyboard lock, opening an external URL) and checks (media access, serial ports)
// into questions to its session's PermissionArbiter, each with a permission kind and details,
// and the arbiter's answer back into the form the engine expects. It decides nothing itself:
// the arbiter consults the application's handlers, or its defaults.
//
// The requesting URL of every question is the page's last committed URL, also for a sub-frame;
// the user-gesture flag handed on is false but for opening an external URL.
//
// Ownership: user data of the page contents it serves (made by the contents object through
// CreateForContents); it dies with the page. A request in flight holds its own copies and never
// refers to the helper, so answers may arrive after the helper went. Threading: UI thread.
#ifndef SRC_SERVICES_CONTENTS_PERMISSION_HELPER_H_
#define SRC_SERVICES_CONTENTS_PERMISSION_HELPER_H_

#include <string_view>

#include "engine/base/callback.h"
#include "engine/base/supports_user_data.h"
#include "engine/base/values.h"
#include "engine/content/media_stream_request.h"
#include "engine/content/permission_controller_delegate.h"
#include "engine/url/url.h"

namespace content {
class FrameHost;
class PageContents;
}  // namespace content

namespace brindlex {

// Keys of the details that the session's permission handlers receive.
// The origin's URL text (14 characters).
inline constexpr std::string_view kPermissionSecurityOriginKey = "securityOrigin";
// The list of media words of a media request (10 characters).
inline constexpr std::string_view kPermissionMediaTypesKey = "mediaTypes";
// The media word for media other than audio and video (7 characters); audio and video use the
// engine's names (permission_arbiter.h).
inline constexpr std::string_view kMediaTypeUnknown = "unknown";
// The name of the whole-screen capture device (6 characters).
inline constexpr std::string_view kWholeScreenDeviceName = "Screen";
// The system-audio loopback device of desktop-audio capture.
inline constexpr std::string_view kLoopbackDeviceId = "loopback";
inline constexpr std::string_view kLoopbackDeviceName = "System Audio";

class ContentsPermissionHelper : public base::SupportsUserData::Data {
 public:
  using BoolCallback = base::OnceCallback<void(bool allowed)>;
  using PointerLockCallback = base::OnceCallback<void(content::PageContents* contents,
                                                      bool user_gesture,
                                                      bool last_unlocked_by_target,
                                                      bool allowed)>;
  using KeyboardLockCallback =
      base::OnceCallback<void(content::PageContents* contents, bool esc_key_locked, bool allowed)>;

  // Makes the helper of `contents` unless it has one.
  static void CreateForContents(content::PageContents* contents);
  // The helper of `contents`, or null.
  static ContentsPermissionHelper* FromContents(content::PageContents* contents);

  ContentsPermissionHelper(const ContentsPermissionHelper&) = delete;
  ContentsPermissionHelper& operator=(const ContentsPermissionHelper&) = delete;
  ~ContentsPermissionHelper() override;

  // The common road: asks the arbiter for `kind` on behalf of `frame`; `answer` gets true for a
  // granted status, false for any other.
  void AskPermissionForFrame(content::FrameHost* frame,
                             content::PermissionType kind,
                             BoolCallback answer,
                             base::Value::Dict details);

  void AskFullscreenPermission(content::FrameHost* frame, BoolCallback answer);
  void AskNotificationPermission(content::FrameHost* frame, BoolCallback answer);
  // On behalf of the primary main frame; `answer` gets the flags back with the decision, and is
  // dropped when the page goes before the decision.
  void AskPointerLockPermission(bool user_gesture,
                                bool last_unlocked_by_target,
                                PointerLockCallback answer);
  void AskKeyboardLockPermission(bool esc_key_locked, KeyboardLockCallback answer);
  // The user gesture goes with the question: without a handler, the arbiter lets a page open
  // an external URL only after one (permission_arbiter.h).
  void AskOpenExternalPermission(content::FrameHost* frame,
                                 BoolCallback answer,
                                 bool user_gesture,
                                 const url::Url& url);
  // Answers `response` once the arbiter decided (never with a user-interface object). A
  // display-capture request whose frame went meanwhile is not answered.
  void AskMediaAccessPermission(const content::MediaStreamRequest& request,
                                content::MediaResponseCallback response);

  // Synchronous checks on behalf of the primary main frame.
  bool CheckMediaAccess(const url::Url& security_origin, content::MediaStreamType type);
  bool CheckSerialAccess(const url::Origin& origin);

 private:
  explicit ContentsPermissionHelper(content::PageContents* contents);

  // The common road with the page's user gesture, for the one question that weighs it.
  void AskPermissionWithGesture(content::FrameHost* frame,
                                content::PermissionType kind,
                                bool user_gesture,
                                BoolCallback answer,
                                base::Value::Dict details);

  content::PageContents* const contents_;
};

}  // namespace brindlex

#endif  // SRC_SERVICES_CONTENTS_PERMISSION_HELPER_H_
