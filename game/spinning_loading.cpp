/*
 * Each frame turns by speed times elapsed time, so frame rate doesn't matter.
 */
#include "game/spinning_loading.h"

#include "platform/time.h"

namespace fps {

void rotatetotate::on_frame() { transform().rotate({0, 0, rotateSpeed * delta_time()}); }

void SimpleLoading::on_frame() { transform().rotate({0, 0, -rotateSpeed * delta_time()}); }

}  // namespace fps
