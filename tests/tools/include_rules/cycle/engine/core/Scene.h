#pragma once
#include "engine/content/Loader.h"
