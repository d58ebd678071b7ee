#include "platform/ui/Panel.h"
