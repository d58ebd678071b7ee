#include "payrun/FormMsg.h"
namespace payrun::front {
void FreeProgressWindow() {}
}
