"""Instrument simulator: a stand-in instrument speaking the device library's line and frame protocol."""
