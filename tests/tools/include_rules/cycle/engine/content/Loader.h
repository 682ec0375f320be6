#pragma once
#include "engine/core/Scene.h"
#include "engine/math/Vec.h"
