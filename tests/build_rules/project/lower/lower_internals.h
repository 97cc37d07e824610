#pragma once
inline int LowerDetail() { return 2; }
