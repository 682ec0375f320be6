#include "engine/core/Log.h"
#include "kit/pool/ObjectPool.h"
