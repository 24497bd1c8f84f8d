// WebPreferences: the engine's per-page preferences that the embedder fills before a page's
// renderer gets them (ContentBrowserClient::OverrideWebPreferences). The page computes them when
// it starts and again whenever its main frame commits a document, so a preference may depend on
// the origin the page shows (PageContents::GetWebPreferences).
//
// Threading: a value; UI thread.
#ifndef ENGINE_CONTENT_WEB_PREFERENCES_H_
#define ENGINE_CONTENT_WEB_PREFERENCES_H_

#include <map>
#include <string>

namespace content {

// Writing-system code (ISO 15924, "Zyyy" for the common script) to font family name.
using ScriptFontFamilyMap = std::map<std::string, std::u16string>;

// What the page's prefers-color-scheme media query answers.
enum class PreferredColorScheme : int {
  kDark = 0,
  kLight = 1,
};

struct WebPreferences {
  ScriptFontFamilyMap standard_font_family_map;
  ScriptFontFamilyMap fixed_font_family_map;
  ScriptFontFamilyMap serif_font_family_map;
  ScriptFontFamilyMap sans_serif_font_family_map;
  ScriptFontFamilyMap cursive_font_family_map;
  ScriptFontFamilyMap fantasy_font_family_map;
  ScriptFontFamilyMap math_font_family_map;

  // The engine's defaults, which the embedder overrides.
  bool javascript_enabled = true;
  bool web_security_enabled = true;
  bool plugins_enabled = false;
  // document.execCommand("paste") reads the clipboard.
  bool dom_paste_enabled = false;
  // window.close() of a window that script did not open.
  bool allow_scripts_to_close_windows = false;
  bool javascript_can_access_clipboard = false;
  bool local_storage_enabled = true;
  bool databases_enabled = true;
  // A file: document may read any URL, and other file: URLs.
  bool allow_universal_access_from_file_urls = false;
  bool allow_file_access_from_file_urls = false;
  bool webgl1_enabled = true;
  bool webgl2_enabled = true;
  // Scripts and frames of http: in an https: page.
  bool allow_running_insecure_content = false;
  float default_minimum_page_scale_factor = 0.25f;
  float default_maximum_page_scale_factor = 5.0f;
  PreferredColorScheme preferred_color_scheme = PreferredColorScheme::kLight;
  // What the page's prefers-reduced-motion media query answers: "reduce" when set.
  bool prefers_reduced_motion = false;
  // The embedder's scripts of the page run in an isolated world of their own (the renderer reads
  // it, see RenderFrame::GetWebPreferences()).
  bool context_isolation = false;
  // The embedder gives the page's scripts a Node environment of their own (the renderer reads
  // it as context_isolation).
  bool node_integration = false;
  // Sub-frames get the embedder's scripts as main frames do: its preload, and Node when
  // node_integration is on (the renderer reads it as context_isolation).
  bool node_integration_in_sub_frames = false;
  // The page's dedicated workers get a Node environment of their own (the renderer reads it as
  // context_isolation).
  bool node_integration_in_worker = false;
  // The page's documents run in a sandboxed renderer (the embedder's decision; a renderer without
  // the sandbox may carry the embedder's script runtime). Documents of sandboxed and unsandboxed
  // pages never share a renderer.
  bool sandboxed_renderer = true;
  // The embedder's script that runs in each main frame's document before the document's own
  // scripts (a file path; empty for none). The renderer reads it as context_isolation.
  std::string preload_script_path;
  // In a renderer: the preload's text as the main process read it, and whether it could.
  bool preload_script_read = false;
  std::string preload_script_source;
};

}  // namespace content

#endif  // ENGINE_CONTENT_WEB_PREFERENCES_H_
