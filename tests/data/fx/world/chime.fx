# A short chime heard near a fountain: nothing to see.
FxInfo
	LifeSpan 20
	Condition
		Event
			EName Chime
			Sound veraviri_chime 100 20 1
			End
			Sound veraviri_ring 150 30 0.5
			End
		End
	End
End
