#include "number_text.h"

#include "field.h"

std::string IntegerText(std::int32_t value, int width) {
    return InField(std::to_string(value), width);
}
