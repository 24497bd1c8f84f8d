// Editing in a frame's document: the user's editing commands (undo and redo, cut, copy and paste,
// delete, select all, unselect, replace, insert, adjusting the selection) on the focused text
// field, else on the document's Selection, where its editable part (an element the
// contenteditable attribute makes editable) changes. Text fields keep a selection of their own
// (selectionStart, selectionEnd, selectionDirection, setSelectionRange(), select()); typing goes
// in place of it. Each change that editing makes is one step of the document's undo history
// (typed characters in a row are one step), and tells its target with input.
//
// The DOM hooks get editCommand(command, text, startAdjust, endAdjust) (command: the number of
// mojom::EditCommand), which answers the text that a copy or a cut copied, else null. A password
// field's text is never copied.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_EDITING_H_
#define ENGINE_RENDERER_EDITING_H_

#include <v8.h>

namespace content {

// The DOM hook that runs an editing command.
inline constexpr char kEditCommandHook[] = "editCommand";

// Installs it in `context` (entered), a frame document's context, after the selection
// (InstallSelection()); `dom_hooks` is what the DOM script answered for that context.
void InstallEditing(v8::Local<v8::Context> context, v8::Local<v8::Object> dom_hooks);

}  // namespace content

#endif  // ENGINE_RENDERER_EDITING_H_
