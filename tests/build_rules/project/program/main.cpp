#include "upper/upper.h"

int main() {
    return Upper() == 2 ? 0 : 1;
}
