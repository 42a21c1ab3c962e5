// The embedded GLSL bundle ":/glsl/".
#ifndef BELUNE_RENDER_RESOURCES_H
#define BELUNE_RENDER_RESOURCES_H

// Registers the bundle of the static library (idempotent). GLSLProgram and
// OpenGLWindow call it; without it the ":/glsl/" files are silently missing.
void orv_InitShaderResources();

#endif
