#pragma once
int Upper();
