#pragma once
// The forms' header in the core's folder.
