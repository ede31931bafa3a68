/*
 * Either marker's start ends a freeze or slow motion set before.
 */
#include "game/time_scale_markers.h"

#include "platform/time.h"

namespace fps {

void sss::on_started() { set_time_scale(1); }

void tst::on_started() { set_time_scale(1); }

}  // namespace fps
