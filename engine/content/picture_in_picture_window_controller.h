// PictureInPictureWindowController: one page's picture-in-picture session: the page whose video
// leaves it, and the floating window that shows the video. The window is the embedder's answer
// (ContentBrowserClient::CreateWindowForPictureInPicture), asked for when the session first shows;
// an embedder that answers none leaves the page without picture-in-picture.
//
//   PictureInPictureWindowController controller(page);
//   if (controller.Show()) ...           // the window is made (once) and shown
//   controller.Close();                  // closed and let go; a later Show() asks again
//
// Ownership: the page's owner owns the controller; the controller owns the window. The page
// outlives the controller. Threading: UI thread.
#ifndef ENGINE_CONTENT_PICTURE_IN_PICTURE_WINDOW_CONTROLLER_H_
#define ENGINE_CONTENT_PICTURE_IN_PICTURE_WINDOW_CONTROLLER_H_

#include <memory>

#include "engine/content/picture_in_picture_window.h"

namespace content {

class PageContents;

class PictureInPictureWindowController {
 public:
  explicit PictureInPictureWindowController(PageContents* page);
  PictureInPictureWindowController(const PictureInPictureWindowController&) = delete;
  PictureInPictureWindowController& operator=(const PictureInPictureWindowController&) = delete;
  // Closes the window.
  ~PictureInPictureWindowController();

  PageContents* GetPageContents() const { return page_; }

  // Asks the embedder for the window when there is none, and shows it. False when the embedder
  // made none.
  bool Show();
  void Close();
  // Null before the first Show(), after Close(), and when the embedder made none.
  PictureInPictureWindow* window() const { return window_.get(); }

 private:
  PageContents* const page_;
  std::unique_ptr<PictureInPictureWindow> window_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_PICTURE_IN_PICTURE_WINDOW_CONTROLLER_H_
