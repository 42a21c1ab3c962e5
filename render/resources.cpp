// Registration of the embedded GLSL bundle of the static library.
#include "render/resources.h"

#include <QtGlobal>

void orv_InitShaderResources()
{
    // A static library's resources are registered only when asked for; do it
    // once, before the first ":/glsl/" file is opened.
    static bool done = false;
    if (done)
        return;
    done = true;
    Q_INIT_RESOURCE(glsl);
}
