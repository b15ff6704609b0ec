// Its header's stand-in windows get their meta-object code from this unit.
#include "fmain_fakes_test.h"

#include "moc_fmain_fakes_test.cpp"

namespace fmain_fakes_test {

} // namespace fmain_fakes_test
