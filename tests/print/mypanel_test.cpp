#include <gtest/gtest.h>
#include "print/mypanelUnit2.h"
TEST(Panel, Builds) { TmyRzPanel p; EXPECT_EQ(p.GridXSize(), 8); }
