#pragma once

// The fleet history in the windows: the status panel's fleet line, the Visit window's
// "Fleet…", the fleet's earlier visits and unit names there and in Compare…, and the syncs (at start,
// after each arrival, at the end of a visit, on "Sync now" and every 10 minutes). After
// the Visit and Compare windows are made; StopFleet before they go.
void StartFleet();
void StopFleet();
