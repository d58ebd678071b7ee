#pragma once

// Temporary: the progress window lands with the dataset catalogue.
namespace payrun::front {
void FreeProgressWindow();
}
