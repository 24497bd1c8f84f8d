// NavigationEntry: one entry of a page's session history: the URL it shows, the title its
// document set, how it was reached, and what a reload of it needs (its POST body).
//
// Ownership: the page's NavigationController. Threading: UI thread.
#ifndef ENGINE_CONTENT_NAVIGATION_ENTRY_H_
#define ENGINE_CONTENT_NAVIGATION_ENTRY_H_

#include <map>
#include <memory>
#include <string>

#include "engine/content/page_transition.h"
#include "engine/url/url.h"

namespace content {

struct Referrer {
  url::Url url;
  // The referrer policy, as the engine numbers them (0: the default).
  int policy = 0;
};

class NavigationEntry {
 public:
  NavigationEntry();
  NavigationEntry(const NavigationEntry&) = delete;
  NavigationEntry& operator=(const NavigationEntry&) = delete;
  ~NavigationEntry();

  // Unique in the process, kept for the entry's life.
  int GetUniqueID() const { return unique_id_; }

  const url::Url& GetURL() const { return url_; }
  void SetURL(url::Url url) { url_ = std::move(url); }
  // The URL first asked for, before redirects.
  const url::Url& GetOriginalRequestURL() const { return original_request_url_; }
  void SetOriginalRequestURL(url::Url url) { original_request_url_ = std::move(url); }
  const Referrer& GetReferrer() const { return referrer_; }
  void SetReferrer(Referrer referrer) { referrer_ = std::move(referrer); }

  // The title the document set; empty when it set none.
  const std::u16string& GetTitle() const { return title_; }
  void SetTitle(std::u16string title) { title_ = std::move(title); }
  // The title to show: the title, else the URL's text.
  std::u16string GetTitleForDisplay() const;

  uint32_t GetTransitionType() const { return transition_; }
  void SetTransitionType(uint32_t transition) { transition_ = transition; }

  int GetHttpStatusCode() const { return http_status_code_; }
  void SetHttpStatusCode(int code) { http_status_code_ = code; }

  bool GetHasPostData() const { return !post_data_.empty(); }
  const std::string& GetPostData() const { return post_data_; }
  void SetPostData(std::string post_data) { post_data_ = std::move(post_data); }
  const std::string& GetExtraHeaders() const { return extra_headers_; }
  void SetExtraHeaders(std::string headers) { extra_headers_ = std::move(headers); }

  bool IsInitialEntry() const { return is_initial_entry_; }
  void set_is_initial_entry(bool initial) { is_initial_entry_ = initial; }

  // The documents the page's sub-frames showed in this entry, by the frames' unique names
  // (FrameTreeNode::unique_name(), which a document made again gives its frames again): each
  // frame's last commit while the entry was the current one.
  const std::map<std::string, url::Url>& subframe_urls() const { return subframe_urls_; }
  void SetSubframeURL(const std::string& unique_name, url::Url url) {
    subframe_urls_[unique_name] = std::move(url);
  }
  // The document the frame of `unique_name` showed; invalid when the entry keeps none for it.
  url::Url GetSubframeURL(const std::string& unique_name) const {
    const auto it = subframe_urls_.find(unique_name);
    return it == subframe_urls_.end() ? url::Url() : it->second;
  }
  // Entries that one main-frame document made (its first, then its sub-frames' and same-document
  // navigations) share a number: going between them needs no new main document.
  int document_sequence() const { return document_sequence_; }
  // The entry follows `previous` within its main document: its number and sub-frame documents.
  void ContinueDocumentOf(const NavigationEntry& previous) {
    document_sequence_ = previous.document_sequence_;
    subframe_urls_ = previous.subframe_urls_;
  }

 private:
  const int unique_id_;
  url::Url url_;
  url::Url original_request_url_;
  Referrer referrer_;
  std::u16string title_;
  uint32_t transition_ = kPageTransitionLink;
  int http_status_code_ = 0;
  std::string post_data_;
  std::string extra_headers_;
  bool is_initial_entry_ = false;
  std::map<std::string, url::Url> subframe_urls_;
  int document_sequence_;
};

}  // namespace content

#endif  // ENGINE_CONTENT_NAVIGATION_ENTRY_H_
