// Precompiled for every test program: the test framework.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>
