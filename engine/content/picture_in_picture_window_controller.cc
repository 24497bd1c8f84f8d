/*
 * Makes the embedder's window on the first Show(), keeps it for later ones and drops it on
 * Close(), which the destructor also runs.
 */
#include "engine/content/picture_in_picture_window_controller.h"

#include "engine/content/content_browser_client.h"
#include "engine/content/content_client.h"

namespace content {

PictureInPictureWindowController::PictureInPictureWindowController(PageContents* page)
    : page_(page) {}

PictureInPictureWindowController::~PictureInPictureWindowController() {
  Close();
}

bool PictureInPictureWindowController::Show() {
  if (!window_) {
    ContentBrowserClient* client = GetContentClient() ? GetContentClient()->browser() : nullptr;
    if (client)
      window_ = client->CreateWindowForPictureInPicture(this);
    // Reached with no content client, no browser client or a refusal; window_ stays null, so the
    // next Show() asks again.
    if (!window_)
      return false;
  }
  window_->Show();
  return true;
}

void PictureInPictureWindowController::Close() {
  if (!window_)
    return;
  window_->Close();
  window_.reset();
}

}  // namespace content
