#include "console/screen_model.h"

#include <gtest/gtest.h>

TEST(Dummy, Builds) { SUCCEED(); }
