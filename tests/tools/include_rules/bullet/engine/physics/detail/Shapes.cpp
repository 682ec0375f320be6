#include <BulletCollision/CollisionShapes/btBoxShape.h>
