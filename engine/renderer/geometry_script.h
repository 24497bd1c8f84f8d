// The geometry interfaces of pages: DOMPoint, DOMRect, DOMQuad and DOMMatrix with their
// read-only bases, and the legacy WebKitCSSMatrix name of DOMMatrix. Matrices are made from
// numbers, from dictionaries (checked for members that disagree) and from CSS transform lists
// ("translate(10px, 5px) rotate(45deg)"), and keep whether they are 2D as the standard does.
//
// Threading: render thread.
#ifndef ENGINE_RENDERER_GEOMETRY_SCRIPT_H_
#define ENGINE_RENDERER_GEOMETRY_SCRIPT_H_

namespace renderer {

// A script whose completion value is a function (natives, idl, global).
extern const char kGeometryScript[];

}  // namespace renderer

#endif  // ENGINE_RENDERER_GEOMETRY_SCRIPT_H_
